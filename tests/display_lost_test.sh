#!/usr/bin/env bash
# The X server killed under a running program: it ends with status 1 and one
# line naming the display, on the title page and while animating, instead of
# Xlib's own message and exit.
demo=${1:?usage: display_lost_test.sh path/to/demo [arguments]}
shift
tools="import convert"
source "$(dirname "$0")/window_lib.sh"
# What SDL holds for a lost display is left to the process's end on purpose
# (its teardown would wait on the dead connection).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

title_shown() { shoot "$work/title.ppm" && [ "$(colour_pixels "$work/title.ppm" '#AAAAAA')" -ge 200 ]; }

for when in title animating; do
    start_xvfb
    start_demo_with "$@"
    until_true 50 title_shown || fail "$when: the title page did not show"
    if [ "$when" = animating ]; then
        xdotool key --delay 50 space
        sleep 0.5
    fi
    kill -KILL "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
    until_true 50 demo_ended || fail "$when: $name still running 5 s after its X server went"
    wait "$demo_pid"
    status=$?
    demo_pid=
    said=$(cat "$work/demo.err")
    expected="$name: lost the connection to the display $DISPLAY"
    [ "$status" -eq 1 ] || fail "$when: status $status, not 1"
    [ "$said" = "$expected" ] || fail "$when: said '$said', not '$expected'"
    echo "$when: status 1, '$said'"
done
echo "PASS: a lost display ends $name with one line and status 1"
