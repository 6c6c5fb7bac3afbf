#!/usr/bin/env bash
# Runs a demo in a real window under a private X server: the title page shows,
# Space switches to graphics mode and its stripe band appears, Escape ends the
# program with status 0.
set -u

demo=${1:?usage: window_test.sh path/to/demo BAND_COLOUR}
band_colour=${2:?usage: window_test.sh path/to/demo BAND_COLOUR}
name=$(basename "$demo")

for tool in Xvfb xdotool import convert; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (apt-get install xvfb xdotool imagemagick)"
        exit 77
    fi
done

work=$(mktemp -d)
xvfb_pid=
demo_pid=
cleanup() {
    for pid in $demo_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    if [ -s "$work/demo.err" ]; then
        echo "$name said:"
        cat "$work/demo.err"
    fi
    exit 1
}

# Polls "$@" every 0.1 s until it succeeds or $limit tenths of a second pass.
until_true() {
    local limit=$1
    shift
    local i
    for ((i = 0; i < limit; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.err" &
xvfb_pid=$!
display_ready() { grep -q '^[0-9][0-9]*$' "$work/display"; }
until_true 100 display_ready || { cat "$work/xvfb.err"; fail "Xvfb gave no display number"; }
export DISPLAY=":$(head -n 1 "$work/display")"
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
echo "Xvfb on $DISPLAY"

"$demo" 2>"$work/demo.err" &
demo_pid=$!

wid=$(timeout 10 xdotool search --sync --onlyvisible --name "^${name}\$" 2>/dev/null | head -n 1)
[ -n "$wid" ] || fail "no visible window named $name within 10 s"
timeout 5 xdotool windowfocus --sync "$wid" || fail "could not focus window $wid"

# Writes the window's picture to $1 as a binary PPM.
shoot() { timeout 10 import -window "$wid" -depth 8 ppm:- >"$1" 2>/dev/null; }

# How many pixels of $1 are exactly #AAAAAA, the text's light grey; with $2,
# how many are so in both pictures.
grey_pixels() {
    if [ $# -eq 1 ]; then
        convert "$1" -fill black +opaque '#AAAAAA' -fill white -opaque '#AAAAAA' \
            -colorspace gray -format '%[fx:round(mean*w*h)]' info:
    else
        convert \( "$1" -fill black +opaque '#AAAAAA' -fill white -opaque '#AAAAAA' \) \
            \( "$2" -fill black +opaque '#AAAAAA' -fill white -opaque '#AAAAAA' \) \
            -compose multiply -composite -colorspace gray -format '%[fx:round(mean*w*h)]' info:
    fi
}

title_shown() { shoot "$work/title.ppm" && [ "$(grey_pixels "$work/title.ppm")" -ge 200 ]; }
until_true 50 title_shown || fail "the title page's light grey text did not appear"
title_grey=$(grey_pixels "$work/title.ppm")
echo "title page: $title_grey light grey pixels"

xdotool key --delay 50 space

# The title's text pixels are gone once graphics mode shows; what replaces
# them is the program's business.
title_gone() {
    shoot "$work/graphics.ppm" || return 1
    left=$(grey_pixels "$work/title.ppm" "$work/graphics.ppm")
    [ "$left" -le $((title_grey / 50)) ]
}
until_true 50 title_gone || fail "the title text still shows after Space ($left of $title_grey pixels)"
echo "after Space: $left of the title's pixels still light grey"
kill -0 "$demo_pid" 2>/dev/null || fail "$name ended on Space"

# The stripe band's first colour covers a good part of the picture.
band_pixels() {
    convert "$1" -fill black +opaque "$band_colour" -fill white -opaque "$band_colour" \
        -colorspace gray -format '%[fx:round(mean*w*h)]' info:
}
band_shown() { shoot "$work/band.ppm" && [ "$(band_pixels "$work/band.ppm")" -ge 20000 ]; }
until_true 50 band_shown || fail "no stripe band in $band_colour after Space"
echo "stripe band: $(band_pixels "$work/band.ppm") pixels of $band_colour"

xdotool key --delay 50 Escape
demo_ended() { ! kill -0 "$demo_pid" 2>/dev/null; }
until_true 10 demo_ended || fail "$name still running 1 s after Escape"
wait "$demo_pid"
status=$?
demo_pid=
[ "$status" -eq 0 ] || fail "$name exited with status $status after Escape"
echo "PASS: title page, graphics mode on Space, exit status 0 on Escape"
