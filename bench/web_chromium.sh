# Sourced by the web bench scripts, after root is set, as
#   source bench/web_chromium.sh SCRIPT_NAME [WEB_BUILD_DIR]
# Sets site (the built site, checked) and chromium, checks for playwright-core,
# and points HOME and the caches, which Chromium writes into, at a scratch
# folder that nothing keeps.
site=$(cd "${2:-$root/build-web}" 2>/dev/null && pwd)/site
[ -f "$site/demo_a.html" ] || { echo "$1: no $site/demo_a.html; run make web first"; exit 1; }
chromium=$(command -v chromium) || { echo "$1: chromium is missing (make web-test-deps)"; exit 1; }
[ -f "$root/web/node_modules/playwright-core/package.json" ] ||
    { echo "$1: playwright-core is missing (make web-test-deps)"; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch XDG_CONFIG_HOME=$scratch/config XDG_CACHE_HOME=$scratch/cache
