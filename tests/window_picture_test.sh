#!/usr/bin/env bash
# The window's picture under a private X server against the rule it is drawn
# by: at the default size, after a resize to a size that is no whole multiple
# of the page (pillars), and fullscreen on a server without a window manager,
# where the window must show the whole picture.
probe=${1:?usage: window_picture_test.sh path/to/window_picture_probe}
demo=$probe
tools="import"
source "$(dirname "$0")/window_lib.sh"

start_xvfb
start_demo_with show

check_shot() {
    local what=$1
    # Two pictures in a row the same: the window has settled.
    settled() {
        shoot "$work/a.ppm" && sleep 0.2 && shoot "$work/b.ppm" && cmp -s "$work/a.ppm" "$work/b.ppm" &&
            "$probe" check "$work/b.ppm" >"$work/check.out" 2>&1
    }
    until_true 50 settled || { cat "$work/check.out"; fail "$what: the window's picture is not the rule's"; }
    echo "$what: $(cat "$work/check.out")"
}

check_shot "default size"
xdotool windowsize --sync "$wid" 1000 640 2>/dev/null || xdotool windowsize "$wid" 1000 640
check_shot "1000x640"
xdotool key --delay 50 alt+Return
full_size() { [ "$(window_size)" = 1280x1024 ]; }
until_true 50 full_size || fail "fullscreen left the window at $(window_size), not the display's 1280x1024"
check_shot "fullscreen"
xdotool key --delay 50 alt+Return
xdotool key --delay 50 Escape
expect_clean_end 10 "Escape"
echo "PASS: the window's picture follows the rule at every size"
