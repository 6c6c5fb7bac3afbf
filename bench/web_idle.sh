#!/usr/bin/env bash
# Each demo's web page in headless Chromium beside an empty page and a floor
# page, in one run: the processor share of all of Chromium's processes on the
# title page and while animating, and the ratios to the references. Needs
# make web and make web-test-deps first.
#
#   bench/web_idle.sh [WEB_BUILD_DIR] [SECONDS] [ROUNDS]   (default: build-web 10 1)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
site=$(cd "${1:-$root/build-web}" 2>/dev/null && pwd)/site
seconds=${2:-10}
rounds=${3:-1}
[ -f "$site/demo_a.html" ] || { echo "web_idle.sh: no $site/demo_a.html; run make web first"; exit 1; }
chromium=$(command -v chromium) || { echo "web_idle.sh: chromium is missing (make web-test-deps)"; exit 1; }
[ -f "$root/web/node_modules/playwright-core/package.json" ] ||
    { echo "web_idle.sh: playwright-core is missing (make web-test-deps)"; exit 1; }

# Chromium writes into HOME and the caches; none of it is kept.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch XDG_CONFIG_HOME=$scratch/config XDG_CACHE_HOME=$scratch/cache
# The blink page blinks as the text cursor does.
blink_ms=$(sed -n 's/^constexpr int cursor_blink_ms = \([0-9]*\);.*/\1/p' "$root/display/backend.h")
CURSOR_BLINK_MS=${blink_ms:-133} CLOCK_TICKS=$(getconf CLK_TCK) node "$root/bench/web_idle.mjs" "$site" "$chromium" "$seconds" "$rounds"
