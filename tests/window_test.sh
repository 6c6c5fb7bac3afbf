#!/usr/bin/env bash
# Runs a demo in a real window under a private X server: the title page shows,
# Space switches to graphics mode and its stripe band appears, Escape ends the
# program with status 0.
demo=${1:?usage: window_test.sh path/to/demo}
tools="import convert"
source "$(dirname "$0")/window_lib.sh"

start_xvfb
echo "Xvfb on $DISPLAY"
start_demo

title_shown() { shoot "$work/title.ppm" && [ "$(colour_pixels "$work/title.ppm" '#AAAAAA')" -ge 200 ]; }
until_true 50 title_shown || fail "the title page's light grey text did not appear"
title_grey=$(colour_pixels "$work/title.ppm" '#AAAAAA')
echo "title page: $title_grey light grey pixels"

xdotool key --delay 50 space

# The title's text pixels are gone once graphics mode shows: few pixels are
# light grey in both pictures.
grey_in_both() {
    convert \( "$1" -fill black +opaque '#AAAAAA' -fill white -opaque '#AAAAAA' \) \
        \( "$2" -fill black +opaque '#AAAAAA' -fill white -opaque '#AAAAAA' \) \
        -compose multiply -composite -colorspace gray -format '%[fx:round(mean*w*h)]' info:
}
title_gone() {
    shoot "$work/graphics.ppm" || return 1
    left=$(grey_in_both "$work/title.ppm" "$work/graphics.ppm")
    [ "$left" -le $((title_grey / 50)) ]
}
until_true 50 title_gone || fail "the title text still shows after Space ($left of $title_grey pixels)"
echo "after Space: $left of the title's pixels still light grey"
kill -0 "$demo_pid" 2>/dev/null || fail "$name ended on Space"

# The stripe band's first colour covers a good part of the picture.
band_shown() { shoot "$work/band.ppm" && [ "$(colour_pixels "$work/band.ppm" "$band_colour")" -ge 20000 ]; }
until_true 50 band_shown || fail "no stripe band in $band_colour after Space"
echo "stripe band: $(colour_pixels "$work/band.ppm" "$band_colour") pixels of $band_colour"

xdotool key --delay 50 Escape
expect_clean_end 10 "Escape"
echo "PASS: title page, graphics mode on Space, exit status 0 on Escape"
