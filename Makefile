# The front door: `make run` (DEMO=a or b) and `make test`. Both install the
# Debian packages the build needs when any is missing, then configure and
# build with CMake.

DEMO ?= a
PRESET ?= default
BUILD_DIR := build

PACKAGES := cmake make g++ pkg-config dpkg-dev libsdl2-dev libpng-dev libgif-dev zlib1g-dev libgtest-dev \
            console-setup-linux xvfb xdotool imagemagick

.PHONY: all deps configure build run test install package pictures clean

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

$(BUILD_DIR)/CMakeCache.txt:
	cmake --preset $(PRESET)

configure: deps $(BUILD_DIR)/CMakeCache.txt

build: configure
	cmake --build --preset $(PRESET) -j$$(nproc)

run: build
	./$(BUILD_DIR)/demo_$(DEMO)/demo_$(DEMO)

test: build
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

clean:
	rm -rf $(BUILD_DIR)
