#!/usr/bin/env bash
# The window mistreated while the animation runs: hidden and shown again (as
# a window manager minimises and restores; Xvfb has none), resized to 1 x 1
# and to far more than the screen, fullscreen toggled over and over, the
# focus taken away. The animation keeps its pace of a frame a tick, a huge
# size is brought back within the screen without the memory it would cost,
# the picture is right afterwards, and Escape still ends it with status 0.
demo=${1:?usage: window_faults_test.sh path/to/demo X11_PROBE}
probe=${2:-}
tools="import convert"
source "$(dirname "$0")/window_lib.sh"
if [ -z "$probe" ] || [ ! -x "$probe" ]; then
    echo "SKIP: x11_probe was not built (libx11-dev missing)"
    exit 77
fi

start_xvfb
start_demo
xdotool key space
band_shown() { shoot "$work/band.ppm" && [ "$(colour_pixels "$work/band.ppm" "$band_colour")" -ge 20000 ]; }
until_true 50 band_shown || fail "no stripe band in $band_colour after Space"
[ "$(window_size)" = 1280x960 ] || fail "the window opened at $(window_size), not 1280x960"
rss_start=$(rss_kb)

# Frames shown in one second, counted where the band always is (the middle
# column, which scrolls every frame): 18.2 at the tick rate, never more. A
# busy machine may show fewer, so after each fault the count is held to the
# one before the faults: a stalled animation, a frame every other tick or a
# burst of catch-up frames falls outside.
frames_in_a_second() { "$probe" changes "$wid" 640 1.0; }
before=$(frames_in_a_second) || fail "cannot read the window back"
echo "before the faults: $before frames in 1 s"
[ "$before" -ge 5 ] && [ "$before" -le 24 ] || fail "$before frames in a second before the faults, not about 18"
pace() {
    local what=$1 frames
    frames=$(frames_in_a_second) || fail "cannot read the window back after $what"
    echo "after $what: $frames frames in 1 s"
    [ "$frames" -le 24 ] && [ $((frames * 10)) -ge $((before * 6)) ] && [ $((frames * 10)) -le $((before * 14 + 10)) ] ||
        fail "$frames frames in a second after $what, $before before"
}

# Hidden and shown again.
xdotool windowunmap --sync "$wid"
sleep 0.5
kill -0 "$demo_pid" 2>/dev/null || fail "$name ended while its window was hidden"
xdotool windowmap --sync "$wid"
timeout 5 xdotool windowfocus --sync "$wid" || fail "could not focus the window again"
pace "hiding and showing the window"

# Tiny, then far larger than the 1280 x 1024 screen.
xdotool windowsize --sync "$wid" 1 1
sleep 0.3
kill -0 "$demo_pid" 2>/dev/null || fail "$name ended at 1 x 1"
xdotool windowsize "$wid" 30000 30000
within_screen() { local s; s=$(window_size); [ "${s%x*}" -le 1280 ] && [ "${s#*x}" -le 1024 ]; }
until_true 30 within_screen || fail "a 30000 x 30000 window stayed $(window_size)"
echo "asked for 30000 x 30000, got $(window_size)"
sleep 0.5
if [ $sanitized -eq 0 ] && [ "$(rss_kb)" -gt $((rss_start + 65536)) ]; then
    fail "memory went from $rss_start kB to $(rss_kb) kB after the huge size"
fi
xdotool windowsize --sync "$wid" 1280 960
pace "sizes of 1 x 1 and 30000 x 30000"

# Fullscreen on and off, ten times each way, with both keys.
for ((i = 0; i < 5; i++)); do xdotool key --delay 60 F11 F11 alt+Return alt+Return; done
back_to_window() { [ "$(window_size)" = 1280x960 ]; }
until_true 30 back_to_window || fail "after an even number of fullscreen toggles the window is $(window_size)"
sleep 0.5 # without a window manager SDL waits out each toggle

# The focus taken away: the animation goes on.
"$probe" unfocus || fail "could not take the focus away"
pace "fullscreen toggles and losing the focus"
timeout 5 xdotool windowfocus --sync "$wid" || fail "could not focus the window again"

# The picture: the band at 4:3, and black pillars beside it in a window too
# wide for 4:3 (a 1200 x 600 window shows an 800 x 600 picture at x = 200).
band_shown || fail "no stripe band after the faults"
xdotool windowsize --sync "$wid" 1200 600
pillars() {
    shoot "$work/wide.ppm" || return 1
    [ "$(colour_pixels "$work/wide.ppm" '#000000' 200x600+0+0)" -eq 120000 ] &&
        [ "$(colour_pixels "$work/wide.ppm" '#000000' 200x600+1000+0)" -eq 120000 ] &&
        [ "$(colour_pixels "$work/wide.ppm" "$band_colour" 800x600+200+0)" -ge 10000 ]
}
until_true 30 pillars || fail "a 1200 x 600 window does not show the band between black pillars"
rss_end=$(rss_kb)
echo "memory: $rss_start kB at the start, $rss_end kB after the faults"
if [ $sanitized -eq 0 ] && [ "$rss_end" -gt $((rss_start + 16384)) ]; then
    fail "memory grew by $((rss_end - rss_start)) kB"
fi

xdotool key Escape
expect_clean_end 30 "Escape"
echo "PASS: pace, picture and memory kept through the window faults; status 0 on Escape"
