# The front door: `make run` (DEMO=a or b) and `make test`. Both install the
# Debian packages the build needs when any is missing, then configure and
# build with CMake.

DEMO ?= a
PRESET ?= default
BUILD_DIR := build

PACKAGES := cmake make g++ pkg-config libsdl2-dev libpng-dev libgif-dev zlib1g-dev libgtest-dev \
            console-setup-linux xvfb xdotool imagemagick

.PHONY: all deps configure build run test clean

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

clean:
	rm -rf $(BUILD_DIR)
