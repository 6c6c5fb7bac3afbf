#!/usr/bin/env bash
# The scrubber's seek on a ten-minute run's link in headless Chromium, beside
# showing a pass already run (bench/web_seek.mjs). Needs make web and make
# web-test-deps first.
#
#   bench/web_seek.sh [WEB_BUILD_DIR] [SEEKS]   (default: build-web 60)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
site=$(cd "${1:-$root/build-web}" 2>/dev/null && pwd)/site
[ -f "$site/demo_a.html" ] || { echo "web_seek.sh: no $site/demo_a.html; run make web first"; exit 1; }
chromium=$(command -v chromium) || { echo "web_seek.sh: chromium is missing (make web-test-deps)"; exit 1; }
[ -f "$root/web/node_modules/playwright-core/package.json" ] ||
    { echo "web_seek.sh: playwright-core is missing (make web-test-deps)"; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch XDG_CONFIG_HOME=$scratch/config XDG_CACHE_HOME=$scratch/cache
node "$root/bench/web_seek.mjs" "$site" "$chromium" "${2:-60}"
