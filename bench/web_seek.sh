#!/usr/bin/env bash
# The scrubber's seek on a ten-minute run's link in headless Chromium, beside
# showing a pass already run (bench/web_seek.mjs). Needs make web and make
# web-test-deps first.
#
#   bench/web_seek.sh [WEB_BUILD_DIR] [SEEKS]   (default: build-web 60)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/web_chromium.sh" web_seek.sh "${1:-}"
node "$root/bench/web_seek.mjs" "$site" "$chromium" "${2:-60}"
