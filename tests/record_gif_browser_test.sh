#!/usr/bin/env bash
# A 200-pass GIF at the default 640 x 480 plays in Chromium: shown in a
# window under a private X server, the title page comes first, then the
# stripe band, and the picture goes on changing.
record=${1:?usage: record_gif_browser_test.sh path/to/demo_record}
demo=$(command -v chromium || true)
if [ -z "$demo" ]; then
    echo "SKIP: chromium is not installed"
    exit 77
fi
tools="import convert"
source "$(dirname "$0")/window_lib.sh"
band_colour='#FFFF55'

"$record" a --clock 1000 --keys "space 20:6 21:6 40:8" --passes 200 --gif "$work/run.gif" ||
    fail "demo_record exited $?"
printf '<!doctype html><body style="margin:0;background:#f0f"><img src="run.gif"></body>\n' >"$work/page.html"

start_xvfb
# Chromium writes into HOME and its profile; none of it is kept. As root it
# runs only without its sandbox.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_CACHE_HOME=$work/home/cache
mkdir -p "$HOME"
sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
"$demo" "${sandbox[@]}" --disable-gpu --user-data-dir="$work/profile" --no-first-run --window-position=0,0 \
    --window-size=800,600 --app="file://$work/page.html" >/dev/null 2>"$work/demo.err" &
demo_pid=$!

shot() { timeout 10 import -window root -crop 800x600+0+0 +repage "$1" 2>/dev/null; }
title_shown() { shot "$work/title.png" && [ "$(colour_pixels "$work/title.png" '#AAAAAA')" -ge 2000 ]; }
until_true 200 title_shown || fail "the GIF's title page did not show in Chromium"
band_shown() { shot "$work/band.png" && [ "$(colour_pixels "$work/band.png" "$band_colour")" -ge 20000 ]; }
until_true 100 band_shown || fail "the GIF's stripe band did not show in Chromium"
sleep 0.5
shot "$work/later.png"
changed=$(compare -metric AE "$work/band.png" "$work/later.png" null: 2>&1)
[ "${changed%% *}" -gt 100 ] 2>/dev/null || fail "the GIF stands still in Chromium ($changed pixels changed)"
echo "PASS: Chromium shows the title page, then the band, $changed pixels changing in half a second"
