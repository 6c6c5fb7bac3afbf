#!/usr/bin/env bash
# 1,000 keys as fast as xdotool types them into a real window: digits,
# letters and arrows, Escape last. The program keeps running its frames,
# its memory stays where it was, and it ends with status 0 on the Escape,
# within the passes the 15-key buffer allows, or, when the Escape found the
# buffer full and was dropped, on the next one.
demo=${1:?usage: window_flood_test.sh path/to/demo}
tools="import convert"
source "$(dirname "$0")/window_lib.sh"

start_xvfb
start_demo
xdotool key space
band_shown() { shoot "$work/band.ppm" && [ "$(colour_pixels "$work/band.ppm" "$band_colour")" -ge 20000 ]; }
until_true 50 band_shown || fail "no stripe band in $band_colour after Space"
sleep 1 # let the window settle before memory is measured
rss_before=$(rss_kb)

keys=()
cycle=(1 2 3 4 6 7 8 9 q w e Up Down Left Right)
for ((i = 0; i < 999; i++)); do keys+=("${cycle[i % ${#cycle[@]}]}"); done
start=$(date +%s%N)
xdotool key --delay 0 "${keys[@]}" Escape
typed=$(date +%s%N)
echo "typed 1,000 keys in $(((typed - start) / 1000000)) ms"

# The program goes on with its frames, and its memory stays where it was.
if ! demo_ended; then
    rss_after=$(rss_kb)
    echo "memory: $rss_before kB before the flood, $rss_after kB after"
    if [ $sanitized -eq 0 ] && [ "$rss_after" -gt $((rss_before + 8192)) ]; then
        fail "memory grew by $((rss_after - rss_before)) kB in the flood"
    fi
    shoot "$work/after1.ppm" && sleep 0.2 && shoot "$work/after2.ppm" || demo_ended || fail "no picture after the flood"
    demo_ended || ! cmp -s "$work/after1.ppm" "$work/after2.ppm" || fail "the picture stopped moving after the flood"
fi

# The buffer holds 15 keys, so the flood's Escape is read within 16 passes,
# under a second, unless the buffer was full when it came and dropped it;
# then the next Escape, typed once the 15 are read, ends it as soon. A
# program working through all 1,000 keys would take most of a minute.
escapes=0
for ((i = 0; i < 30 && escapes < 30; i++)); do
    demo_ended && break
    sleep 0.1
    if [ $i -ge 10 ] && ! demo_ended; then
        xdotool key Escape
        escapes=$((escapes + 1))
    fi
done
ended_ms=$((($(date +%s%N) - typed) / 1000000))
demo_ended || fail "$name still running 3 s after the flood"
if [ $escapes -eq 0 ]; then
    echo "ended on the flood's Escape, $ended_ms ms after the last key"
else
    echo "the flood's Escape found the buffer full; ended on the next, $ended_ms ms after the flood"
fi
expect_clean_end 1 "Escape"
echo "PASS: 1,000 keys, then ended with status 0"
