#!/usr/bin/env bash
# A demo on a 320 x 200 X screen: its window lies within the screen, the
# largest 4:3 that fits, at the corner; the title page shows in it, and
# Space and Escape end the program with status 0.
demo=${1:?usage: small_screen_test.sh path/to/demo}
tools="import convert"
screen_size=320x200
source "$(dirname "$0")/window_lib.sh"

start_xvfb
start_demo
geometry=$(xdotool getwindowgeometry "$wid")
position=$(awk '/Position:/ { print $2 }' <<<"$geometry")
size=$(window_size)
echo "window at $position, $size"
[ "$position" = 0,0 ] || fail "the window is at $position, not at the screen's corner"
[ "$size" = 266x200 ] || fail "the window is $size, not the 266x200 that fits"

# At this size the spread mixes the text's pixels with the black: any grey.
lit_pixels() { convert "$1" -fill white +opaque black -colorspace gray -format '%[fx:round(mean*w*h)]' info:; }
title_shown() { shoot "$work/title.ppm" && [ "$(lit_pixels "$work/title.ppm")" -ge 200 ]; }
until_true 50 title_shown || fail "the title page's text did not appear"
[ -n "${SMALL_SCREEN_SHOT:-}" ] && timeout 10 import -window root "$SMALL_SCREEN_SHOT"
echo "title page: $(lit_pixels "$work/title.ppm") pixels lit"
xdotool key --delay 50 space Escape
expect_clean_end 20 "Space and Escape"
echo "PASS: within a 320x200 screen"
