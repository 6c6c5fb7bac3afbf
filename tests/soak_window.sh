#!/usr/bin/env bash
# Long runs in real windows (make soak): demo_a and demo_b side by side, each
# under its own X server, typed random keys (digits, letters, arrows; never
# Escape) for SECONDS. Each keeps running, its memory stays flat (the most it
# holds in the second half of the run is within 4 MB of what it held a
# minute in, or a tenth of the run if shorter), and Escape ends it with
# status 0.
#   soak_window.sh BUILD_DIR SECONDS          both demos
#   soak_window.sh BUILD_DIR SECONDS DEMO     one, as the above runs it
build=${1:?usage: soak_window.sh BUILD_DIR SECONDS [DEMO]}
seconds=${2:?usage: soak_window.sh BUILD_DIR SECONDS [DEMO]}
here=$(cd "$(dirname "$0")" && pwd)

if [ $# -lt 3 ]; then
    pids=()
    for demo in demo_a demo_b; do
        bash "$0" "$build" "$seconds" "$build/$demo/$demo" > >(sed -u "s/^/$demo: /") 2>&1 &
        pids+=($!)
    done
    status=0
    for pid in "${pids[@]}"; do wait "$pid" || status=1; done
    exit $status
fi

demo=$3
source "$here/window_lib.sh"
start_xvfb
start_demo
xdotool key space
sleep 1
kill -0 "$demo_pid" 2>/dev/null || fail "$name ended on Space"

keys=(1 2 3 4 5 6 7 8 9 0 a b q w e z Up Down Left Right space Return)
settle=$((seconds / 10 < 60 ? seconds / 10 : 60))
[ "$settle" -ge 1 ] || settle=1
start=$(date +%s)
next_sample=$start
baseline=
baseline_at=
peak_late=0
typed=0
echo "typing random keys for $seconds s; memory sampled every 10 s"
while :; do
    now=$(date +%s)
    [ $((now - start)) -ge "$seconds" ] && break
    kill -0 "$demo_pid" 2>/dev/null || fail "$name ended after $((now - start)) s of random keys"
    # A burst of 1 to 20 keys, then a pause of up to half a second.
    burst=()
    for ((i = RANDOM % 20; i >= 0; i--)); do burst+=("${keys[RANDOM % ${#keys[@]}]}"); done
    xdotool key --delay $((RANDOM % 30)) "${burst[@]}" 2>/dev/null
    typed=$((typed + ${#burst[@]}))
    sleep "0.$((RANDOM % 5))"
    if [ "$now" -ge "$next_sample" ]; then
        rss=$(rss_kb)
        elapsed=$((now - start))
        if [ -z "$baseline" ] && [ "$elapsed" -ge "$settle" ]; then baseline=$rss baseline_at=$elapsed; fi
        if [ "$elapsed" -ge $((seconds / 2)) ] && [ "$rss" -gt "$peak_late" ]; then peak_late=$rss; fi
        echo "$elapsed s: $rss kB, $typed keys typed"
        next_sample=$((now + 10))
    fi
done
rss=$(rss_kb)
[ -n "$baseline" ] || baseline=$rss baseline_at=$seconds
[ "$rss" -gt "$peak_late" ] && peak_late=$rss
echo "memory: $baseline kB after $baseline_at s, at most $peak_late kB in the second half; $typed keys"
if [ $sanitized -eq 0 ] && [ "$peak_late" -gt $((baseline + 4096)) ]; then
    fail "memory grew from $baseline kB to $peak_late kB"
fi
# The last keys may still be in the buffer; Escape until it is read.
for ((i = 0; i < 20; i++)); do
    demo_ended && break
    xdotool key Escape
    sleep 0.2
done
expect_clean_end 30 "Escape"
echo "PASS: $seconds s of random keys, memory flat, status 0 on Escape"
