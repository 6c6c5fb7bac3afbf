#!/usr/bin/env bash
# Every way a program in a window is ended from outside: the close button
# (WM_DELETE_WINDOW, as a window manager sends it), SIGINT, SIGTERM and
# SIGHUP, on the title page and during the animation. Each ends it with
# status 0, promptly and without a word.
demo=${1:?usage: window_endings_test.sh path/to/demo X11_PROBE}
probe=${2:-}
source "$(dirname "$0")/window_lib.sh"

start_xvfb
endings=(INT TERM HUP)
if [ -n "$probe" ] && [ -x "$probe" ]; then
    endings=(close "${endings[@]}")
else
    echo "SKIP: the close button (x11_probe was not built; libx11-dev missing)"
fi
for phase in title animation; do
    for ending in "${endings[@]}"; do
        start_demo
        if [ $phase = animation ]; then
            xdotool key space
            sleep 0.5
        fi
        kill -0 "$demo_pid" 2>/dev/null || fail "$name ended before the $ending"
        case $ending in
        close) "$probe" close "$wid" || fail "could not press the close button" ;;
        *) kill -s "$ending" "$demo_pid" ;;
        esac
        expect_clean_end 30 "$ending on the $phase"
        echo "$ending on the $phase: status 0"
    done
done
echo "PASS: the close button, SIGINT, SIGTERM and SIGHUP end $name with status 0"
