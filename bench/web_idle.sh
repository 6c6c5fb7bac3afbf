#!/usr/bin/env bash
# Each demo's web page in headless Chromium beside an empty page and a floor
# page, in one run: the processor share of all of Chromium's processes on the
# title page and while animating, and the ratios to the references. Needs
# make web and make web-test-deps first.
#
#   bench/web_idle.sh [WEB_BUILD_DIR] [SECONDS] [ROUNDS]   (default: build-web 10 1)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${2:-10}
rounds=${3:-1}
source "$root/bench/web_chromium.sh" web_idle.sh "${1:-}"
# The blink page blinks as the text cursor does.
blink_ms=$(sed -n 's/^constexpr int cursor_blink_ms = \([0-9]*\);.*/\1/p' "$root/display/backend.h")
CURSOR_BLINK_MS=${blink_ms:-133} CLOCK_TICKS=$(getconf CLK_TCK) node "$root/bench/web_idle.mjs" "$site" "$chromium" "$seconds" "$rounds"
