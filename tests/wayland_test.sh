#!/usr/bin/env bash
# The window on SDL's Wayland driver: weston nested in a private X server
# (its X11 backend, pixman rendering, a private runtime folder), the keys
# typed into weston's X window, the pictures read from the X root.
#   wayland_test.sh SCALE demo_a|demo_b       title page, Space, the band,
#                                             a keypad step, Escape: status 0
#   wayland_test.sh SCALE demo_record         the same in demo_record a
#                                             --window; the keys in its replay
#   wayland_test.sh SCALE demo_a lost         weston killed under the demo:
#                                             one line and status 1
#   wayland_test.sh SCALE window_picture_probe
#                                             fullscreen, the picture against
#                                             the rule at the output's pixels
# Exits 77, saying why, where weston cannot start.
scale=${1:?usage: wayland_test.sh SCALE PROGRAM}
program=${2:?usage: wayland_test.sh SCALE PROGRAM}
demo=$program
tools="weston import convert"
source "$(dirname "$0")/window_lib.sh"

# Weston's output in points; its X window, and so the pictures, is SCALE
# times as large.
output_w=1024
output_h=768
screen_w=$((output_w * scale))
screen_h=$((output_h * scale))
Xvfb -displayfd 3 -screen 0 "${screen_w}x${screen_h}x24" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.err" &
xvfb_pid=$!
display_ready() { grep -q '^[0-9][0-9]*$' "$work/display"; }
until_true 100 display_ready || { cat "$work/xvfb.err"; fail "Xvfb gave no display number"; }
export DISPLAY=":$(head -n 1 "$work/display")"

export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
weston --backend=x11-backend.so --use-pixman --no-config --idle-time=0 --socket=wayland-test \
    --width="$output_w" --height="$output_h" --scale="$scale" >"$work/weston.log" 2>&1 &
weston_pid=$!
weston_ready() { [ -S "$XDG_RUNTIME_DIR/wayland-test" ] && xdotool search --class weston >/dev/null 2>&1; }
if ! until_true 100 weston_ready; then
    kill "$weston_pid" 2>/dev/null
    echo "SKIP: weston did not start on $DISPLAY; it said:"
    tail -n 5 "$work/weston.log"
    exit 77
fi
xvfb_pid="$weston_pid $xvfb_pid" # cleaned up in that order
export WAYLAND_DISPLAY=wayland-test SDL_VIDEODRIVER=wayland
# The Wayland stack keeps allocations to the process's end (Mesa's drivers,
# loaded and unloaded again by EGL, libdecor's plugin, fontconfig), most in
# modules already gone that no suppression can name; the same backend's own
# leaks are looked for in the X window tests. Without leak stacks to keep,
# the quick unwinding saves a sanitized build most of Mesa's start-up.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:fast_unwind_on_malloc=1"
unset SDL_VIDEO_WAYLAND_PREFER_LIBDECOR SDL_FRAMEBUFFER_ACCELERATION SDL_RENDER_DRIVER
echo "weston on $DISPLAY at scale $scale"

# Keys reach the client through weston's X window.
weston_window=$(xdotool search --class weston | head -n 1)
keys() {
    xdotool windowfocus --sync "$weston_window" 2>/dev/null
    xdotool key --delay 60 "$@"
}
shoot_root() { timeout 10 import -window root -depth 8 ppm:- >"$1" 2>/dev/null; }

start_program() {
    set -m
    "$program" "$@" 2>"$work/demo.err" &
    demo_pid=$!
    set +m
}

# Centre column of the pixels of colour $2 in picture $1.
centre_x() {
    convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -colorspace gray -format '%@' info: |
        awk -F'[x+]' '{ print $3 + $1 / 2 }'
}

case $name in
window_picture_probe)
    start_program show
    # The pattern on the screen: the window is mapped and has the keyboard.
    pattern_shown() { shoot_root "$work/shown.ppm" && [ "$(colour_pixels "$work/shown.ppm" '#FF55FF')" -ge 10000 ]; }
    until_true 100 pattern_shown || fail "the probe's pattern did not show"
    keys F11
    check_shot() {
        shoot_root "$work/a.ppm" && sleep 0.3 && shoot_root "$work/b.ppm" && cmp -s "$work/a.ppm" "$work/b.ppm" &&
            "$program" check "$work/b.ppm" >"$work/check.out" 2>&1
    }
    until_true 100 check_shot || {
        cat "$work/check.out"
        cp "$work/b.ppm" "/tmp/wayland_picture_scale$scale.ppm" 2>/dev/null
        fail "fullscreen at scale $scale: the picture is not the rule's at ${screen_w}x${screen_h}"
    }
    echo "fullscreen, ${screen_w}x${screen_h} pixels: $(cat "$work/check.out")"
    keys Escape
    expect_clean_end 50 "Escape"
    echo "PASS: drawn at the output's pixels at scale $scale"
    exit 0
    ;;
demo_record)
    start_program a --window --out "$work/run"
    band_colour='#FFFF55'
    ;;
*)
    start_program
    ;;
esac

title_shown() { shoot_root "$work/title.ppm" && [ "$(colour_pixels "$work/title.ppm" '#AAAAAA')" -ge $((200 * scale)) ]; }
until_true 100 title_shown || fail "the title page's light grey text did not appear"
echo "title page: $(colour_pixels "$work/title.ppm" '#AAAAAA') light grey pixels"
band_shown() { shoot_root "$work/band.ppm" && [ "$(colour_pixels "$work/band.ppm" "$band_colour")" -ge $((20000 * scale * scale)) ]; }
# A Space typed while the title page is still being set up may go unread
# (on a loaded machine the title shows in parts): it is typed again.
for try in 1 2 3 4; do
    keys space
    until_true 60 band_shown && break
    [ "$try" -lt 4 ] || fail "no stripe band in $band_colour after Space"
done
echo "stripe band: $(colour_pixels "$work/band.ppm" "$band_colour") pixels of $band_colour"

# With a third argument, "lost": weston killed under the running program.
if [ "${3:-}" = lost ]; then
    kill -KILL "$weston_pid"
    { wait "$weston_pid"; } 2>/dev/null
    until_true 50 demo_ended || fail "$name still running 5 s after weston went"
    wait "$demo_pid"
    status=$?
    demo_pid=
    said=$(cat "$work/demo.err")
    [ "$status" -eq 1 ] || fail "status $status, not 1, after weston went"
    [ "$said" = "$name: lost the connection to the display wayland-test" ] || fail "said '$said' after weston went"
    echo "PASS: weston gone: status 1, '$said'"
    exit 0
fi

# The sprite (its one colour the band and particles lack) moves right.
case $name in
demo_b*) sprite_colour='#55FFFF' ;;
*) sprite_colour='#00AA00' ;;
esac
before=$(centre_x "$work/band.ppm" "$sprite_colour")
keys KP_Right KP_Right KP_Right KP_Right
moved() { shoot_root "$work/moved.ppm" && awk -v a="$before" -v b="$(centre_x "$work/moved.ppm" "$sprite_colour")" 'BEGIN { exit !(b > a + 4) }'; }
until_true 50 moved || fail "the sprite did not move right on the keypad's 6 (centre at $before, then $(centre_x "$work/moved.ppm" "$sprite_colour"))"
[ -n "${WAYLAND_TEST_SHOTS:-}" ] && convert "$work/moved.ppm" "$WAYLAND_TEST_SHOTS/$name-scale$scale.png"
echo "keypad 6: the sprite's centre from x $before to $(centre_x "$work/moved.ppm" "$sprite_colour")"

keys Escape
if [ "$name" = demo_record ]; then
    until_true 100 demo_ended || fail "demo_record still running 10 s after Escape"
    wait "$demo_pid"
    status=$?
    demo_pid=
    [ "$status" -eq 0 ] || fail "demo_record exited with status $status after Escape"
    line=$(cat "$work/run/replay.txt" 2>/dev/null)
    case $line in *"--keys 'space "*":6 "*":esc'"*) ;; *) fail "replay.txt: ${line:-missing}" ;; esac
    echo "replay: $line"
else
    expect_clean_end 100 "Escape"
fi
echo "PASS: $name on Wayland at scale $scale"
