#!/usr/bin/env bash
# Builds the web pages and runs the browser tests on them in Debian's
# Chromium. Exits 77 (skipped) when the web toolchain is not installed;
# `make web-test-deps` installs it.
set -u
record=${1:?usage: browser_test.sh path/to/demo_record WEB_BUILD_DIR}
build=${2:?usage: browser_test.sh path/to/demo_record WEB_BUILD_DIR}
web=$(cd "$(dirname "$0")/.." && pwd)

skip() {
    echo "SKIP: $* (make web-test-deps installs the web toolchain)"
    exit 77
}
command -v emcmake >/dev/null 2>&1 || skip "emscripten is not installed"
command -v node >/dev/null 2>&1 || skip "node is not installed"
chromium=$(command -v chromium) || skip "chromium is not installed"
[ -f "$web/node_modules/playwright-core/package.json" ] || skip "playwright-core is not installed in web/node_modules"
[ -f "$web/node_modules/axe-core/package.json" ] || skip "axe-core is not installed in web/node_modules"

# Chromium and Playwright write into HOME and the caches; none of it is kept.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch XDG_CONFIG_HOME=$scratch/config XDG_CACHE_HOME=$scratch/cache TMPDIR=$scratch

if ! { emcmake cmake -S "$web" -B "$build" >"$scratch/configure.log" 2>&1 &&
       cmake --build "$build" -j"$(nproc)" >"$scratch/build.log" 2>&1; }; then
    cat "$scratch/configure.log" "$scratch/build.log" 2>/dev/null | tail -n 40
    echo "FAIL: the web build failed"
    exit 1
fi

cd "$web" && SITE_DIR="$build/site" DEMO_RECORD="$record" CHROMIUM="$chromium" node --test tests/
