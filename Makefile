# The front door: `make run` (DEMO=a or b) and `make test`. Both install the
# Debian packages the build needs when any is missing, then configure and
# build with CMake.

DEMO ?= a
PRESET ?= default
BUILD_DIR := build

# What building and running takes; the tests, fuzzing and benchmarks add
# their tools (GoogleTest and Benchmark among them).
BUILD_PACKAGES := cmake make g++ pkg-config libsdl2-dev libpng-dev libgif-dev zlib1g-dev \
                  console-setup-linux
TEST_PACKAGES := $(BUILD_PACKAGES) libgtest-dev dpkg-dev lintian xvfb xdotool imagemagick clang clang-format \
                 libclang-rt-14-dev valgrind libx11-dev time libbenchmark-dev appstream \
                 weston libxkbcommon-dev
PACKAGES ?= $(BUILD_PACKAGES)

.PHONY: all deps test-deps configure build run test install package pictures icons format clean

all: build

deps:
	@missing=""; \
	for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" -ne 0 ]; then \
	    echo "Missing packages. Install them with:"; \
	    echo "  sudo apt-get install -y$$missing"; \
	    exit 1; \
	  fi; \
	  echo "Installing:$$missing"; \
	  apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$missing; \
	fi

test-deps:
	@$(MAKE) --no-print-directory deps PACKAGES="$(TEST_PACKAGES)"

$(BUILD_DIR)/CMakeCache.txt:
	cmake --preset $(PRESET)

configure: deps $(BUILD_DIR)/CMakeCache.txt

build: configure
	cmake --build --preset $(PRESET) -j$$(nproc)

# Only the program to run and what it links: no tests, no benchmarks.
run: configure
	cmake --build --preset $(PRESET) -j$$(nproc) --target demo_$(DEMO)
	./$(BUILD_DIR)/demo_$(DEMO)/demo_$(DEMO)

# Configured again so that a tree first configured by make run, before
# GoogleTest was installed, takes the test suite in.
test: test-deps
	cmake --preset $(PRESET) >/dev/null
	cmake --build --preset $(PRESET) -j$$(nproc)
	ctest --preset $(PRESET) -j$$(nproc)

PREFIX ?= /usr/local

install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

package: build
	cd $(BUILD_DIR) && cpack

# The README's pictures, from fixed clocks and key scripts.
RECORD := ./$(BUILD_DIR)/tools/demo_record
pictures: build
	rm -rf $(BUILD_DIR)/pictures && mkdir -p $(BUILD_DIR)/pictures
	$(RECORD) a --clock 1000 --keys "space 5:6 6:6 7:8" --passes 40 --out $(BUILD_DIR)/pictures/a >/dev/null
	$(RECORD) b --clock 1000 --keys "space 3:6 20:9" --passes 40 --out $(BUILD_DIR)/pictures/b >/dev/null
	cp $(BUILD_DIR)/pictures/a/title.png docs/title.png
	cp $(BUILD_DIR)/pictures/a/pass-00039.png docs/demo_a.png
	cp $(BUILD_DIR)/pictures/b/pass-00039.png docs/demo_b.png
	$(RECORD) a --clock 1000 --keys "space 10:9 20:3 30:1 40:7" --passes 60 --gif docs/demo_a.gif >/dev/null
	$(RECORD) b --clock 1000 --keys "space 5:6 25:4 45:8" --passes 60 --gif docs/demo_b.gif >/dev/null

# The icon both desktop entries name: demo_a's monogram over its band as the
# recorder draws it, cut square at the window's 4:3 (128 x 94 page pixels),
# in the hicolor theme's sizes. Needs ImageMagick.
ICON_SIZES := 16 22 24 32 48 64 128 256
WEB_ICON_SIZES := 192 512
icons: build
	rm -rf $(BUILD_DIR)/icon && mkdir -p $(BUILD_DIR)/icon
	$(RECORD) a --clock 1000 --keys "space" --passes 3 --out $(BUILD_DIR)/icon/run >/dev/null
	convert $(BUILD_DIR)/icon/run/pass-00002.png -crop 128x94+256+106 +repage -filter point \
	  -resize '128x128!' -strip $(BUILD_DIR)/icon/128.png
	for n in $(ICON_SIZES); do \
	  mkdir -p data/icons/hicolor/$${n}x$${n}/apps; \
	  if [ $$n -ge 128 ]; then filter=point; else filter=lanczos; fi; \
	  convert $(BUILD_DIR)/icon/128.png -filter $$filter -resize $${n}x$${n} -strip \
	    PNG32:data/icons/hicolor/$${n}x$${n}/apps/ega-demos.png || exit 1; \
	done
	# The web app's icons, for phones' home screens.
	for n in $(WEB_ICON_SIZES); do \
	  convert $(BUILD_DIR)/icon/128.png -filter point -resize $${n}x$${n} -strip PNG32:web/icons/icon-$$n.png || exit 1; \
	done

# Every C++ source file through clang-format with the committed .clang-format;
# the test suite's source_format test fails on any file it would change.
format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i --style=file

clean:
	rm -rf $(BUILD_DIR)

# Reliability: the whole suite under AddressSanitizer and UBSan, the libFuzzer
# targets (FUZZ_SECONDS each) and the long runs (SOAK_PASSES headless passes,
# SOAK_SECONDS in a real window). See the README's Reliability section.
.PHONY: test-asan fuzz soak
ASAN_BUILD_DIR := build-asan
FUZZ_BUILD_DIR := build-fuzz
FUZZ_SECONDS ?= 60
SOAK_PASSES ?= 1000000
SOAK_SECONDS ?= 3600

$(ASAN_BUILD_DIR)/CMakeCache.txt:
	cmake --preset asan

test-asan: test-deps $(ASAN_BUILD_DIR)/CMakeCache.txt
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j$$(nproc)
	ctest --preset asan -j$$(nproc)

$(FUZZ_BUILD_DIR)/CMakeCache.txt:
	cmake -S fuzz -B $(FUZZ_BUILD_DIR) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo

fuzz: test-deps $(FUZZ_BUILD_DIR)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD_DIR) -j$$(nproc)
	bash fuzz/run.sh $(FUZZ_BUILD_DIR) $(FUZZ_SECONDS)

soak: test-deps build
	bash tests/soak_record.sh $(BUILD_DIR)/tools/demo_record $(SOAK_PASSES)
	bash tests/soak_window.sh $(BUILD_DIR) $(SOAK_SECONDS)

# The browser build (web/CMakeLists.txt, configured with Emscripten's
# toolchain): $(WEB_BUILD_DIR)/site holds demo_a.html, demo_b.html and
# index.html, and serve-web serves it on 127.0.0.1:$(WEB_PORT). web-test-deps
# adds what the browser test needs (Chromium, playwright-core from
# web/package-lock.json); make test runs that test once it is there.
.PHONY: web web-deps serve-web web-test-deps
WEB_BUILD_DIR := build-web
WEB_PORT ?= 8000
WEB_PACKAGES := cmake make g++ zlib1g-dev console-setup-linux emscripten
# Debian's npm only where no npm came with Node.js.
WEB_TEST_PACKAGES := $(WEB_PACKAGES) chromium $(if $(shell command -v npm),,npm)

web-deps:
	@$(MAKE) --no-print-directory deps PACKAGES="$(WEB_PACKAGES)"

web: web-deps
	emcmake cmake -S web -B $(WEB_BUILD_DIR)
	cmake --build $(WEB_BUILD_DIR) -j$$(nproc)

serve-web: web
	node web/serve.mjs $(WEB_BUILD_DIR)/site $(WEB_PORT)

web-test-deps:
	@$(MAKE) --no-print-directory deps PACKAGES="$(WEB_TEST_PACKAGES)"
	cd web && npm ci --no-audit --no-fund

# Benchmarks (bench/): each demo's pass against the least memory traffic the
# same work makes, the primitives, the present path and the recorder, ending
# in a summary table. bench/idle.sh measures the windows under Xvfb.
.PHONY: bench
bench: test-deps build
	@test -x $(BUILD_DIR)/bench/frame_bench || cmake --preset $(PRESET) >/dev/null
	cmake --build --preset $(PRESET) -j$$(nproc) --target bench_programs
	./$(BUILD_DIR)/bench/frame_bench
