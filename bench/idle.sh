#!/usr/bin/env bash
# Each demo in a real window under a private X server: the processor share of
# one core on the title page (5 s), then while animating (10 s) at each of
# the window sizes 640x480, 1280x960, 1920x1440 and fullscreen on a 3840x2160
# display, from the scheduler's accounting of the process
# (/proc/PID/task/*/schedstat), beside a floor program that copies one
# prepared picture of the window's size into its window surface per tick,
# the least a present of that size can cost, run at the same time and size.
# Then the time from start to the first presented title page, beside a bare
# program that opens a window of the same size and presents one picture in
# it (bench/startup_floor.cpp), the two started in turn; and how late each
# page's present starts after its tick, beside the floor program run at the
# same time and size, which logs its presents the same way.
#
#   bench/idle.sh [BUILD_DIR]        (default: build; make bench builds its programs)
set -u

build=$(cd "${1:-build}" && pwd)
demo_a=$build/demo_a/demo_a
demo_b=$build/demo_b/demo_b
floor_program=$build/bench/present_floor
startup_probe=$build/bench/startup_probe
startup_floor=$build/bench/startup_floor
pacing_probe=$build/bench/pacing_probe
title_seconds=5
animation_seconds=10
sizes=(640x480 1280x960 1920x1440 fullscreen)
display_size=3840x2160
pacing_passes=500

for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null 2>&1 || { echo "idle.sh: $tool is missing (apt-get install xvfb xdotool)"; exit 1; }
done
for program in "$demo_a" "$demo_b" "$floor_program" "$startup_probe" "$startup_floor" "$pacing_probe"; do
    [ -x "$program" ] || { echo "idle.sh: $program is missing; build it with: cmake --build BUILD_DIR --target bench_programs"; exit 1; }
done

. "$(dirname "$0")/private_x.sh"
start_xvfb "$display_size" idle.sh
unset SDL_VIDEODRIVER WAYLAND_DISPLAY SDL_RENDER_DRIVER

# Time a process has run on a processor, in nanoseconds, summed over its
# threads: the scheduler's own count, finer than the 10 ms of /proc/PID/stat.
cpu_ticks() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ t += $1 } END { printf "%d", t }'; }
now() { date +%s.%N; }
# Percent of one core between two readings.
share() { awk -v c0="$1" -v c1="$2" -v t0="$3" -v t1="$4" \
    'BEGIN { printf "%.2f", 100 * (c1 - c0) / 1e9 / (t1 - t0) }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

window_of() { timeout 10 xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }

# Runs one demo: title page at its own size, Space, then the animation at
# each size beside the floor at the same size, Escape.
measure_demo() {
    local name=$1 program=$2
    "$program" 2>"$work/$name.err" &
    local pid=$!
    pids+=("$pid")
    local wid
    wid=$(window_of "$name")
    [ -n "$wid" ] || { echo "idle.sh: no window for $name"; cat "$work/$name.err"; exit 1; }
    timeout 5 xdotool windowfocus --sync "$wid"
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    local title_size="${WIDTH}x${HEIGHT}"
    title_window=$title_size
    sleep 1 # past the start-up

    local c0 x0 t0 c1 x1 t1
    c0=$(cpu_ticks "$pid"); x0=$(cpu_ticks "$xvfb_pid"); t0=$(now)
    sleep "$title_seconds"
    c1=$(cpu_ticks "$pid"); x1=$(cpu_ticks "$xvfb_pid"); t1=$(now)
    printf '%-8s %-10s %10s%% %32s %11s%%\n' "$name" "$title_size" "$(share "$c0" "$c1" "$t0" "$t1")" \
        "(title page)" "$(share "$x0" "$x1" "$t0" "$t1")"

    timeout 5 xdotool windowfocus --sync "$wid"
    xdotool key --delay 50 space
    local size w h f0 f1 floor_pid
    for size in "${sizes[@]}"; do
        if [ "$size" = fullscreen ]; then
            timeout 5 xdotool windowfocus --sync "$wid"
            xdotool key --delay 50 F11
        else
            xdotool windowsize --sync "$wid" "${size%x*}" "${size#*x}" 2>/dev/null ||
                xdotool windowsize "$wid" "${size%x*}" "${size#*x}"
        fi
        sleep 1
        eval "$(xdotool getwindowgeometry --shell "$wid")"
        w=$WIDTH h=$HEIGHT
        "$floor_program" "$w" "$h" $((animation_seconds + 2)) >"$work/floor.out" 2>&1 &
        floor_pid=$!
        pids+=("$floor_pid")
        sleep 1 # the floor and the animation both under way
        c0=$(cpu_ticks "$pid"); f0=$(cpu_ticks "$floor_pid"); t0=$(now)
        sleep "$animation_seconds"
        c1=$(cpu_ticks "$pid"); f1=$(cpu_ticks "$floor_pid"); t1=$(now)
        wait "$floor_pid" 2>/dev/null
        local animation_share floor_share
        animation_share=$(share "$c0" "$c1" "$t0" "$t1")
        floor_share=$(share "$f0" "$f1" "$t0" "$t1")
        printf '%-8s %-10s %11s %9s%% %9s%% %6sx  %s\n' "$name" "${w}x${h}" "" "$animation_share" "$floor_share" \
            "$(ratio "$animation_share" "$floor_share")" "$([ "$size" = fullscreen ] && echo fullscreen)"
    done

    timeout 5 xdotool windowfocus --sync "$wid"
    xdotool key --delay 50 Escape
    for _ in $(seq 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
}

printf '%-8s %-10s %11s %10s %10s %7s %12s\n' demo window "title page" animating floor ratio "Xvfb, title"
measure_demo demo_a "$demo_a"
measure_demo demo_b "$demo_b"
echo "(percent of one core from schedstat; floor: present_floor at the same size, one present per tick)"
echo "targets: title page < 1%; animating <= 1.3x the floor at every size"

# Start-up: from just before exec to the first presented title page, the
# probe and the floor at the title page's window size in turn.
median_of() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
times=()
floor_times=()
start_floor() { STARTED_AT=$EPOCHREALTIME "$startup_floor" "${title_window%x*}" "${title_window#*x}"; }
for i in $(seq 9); do
    # Each goes first every other time, so neither gains from the other's start.
    if [ $((i % 2)) -eq 0 ]; then floor_times+=("$(start_floor)"); fi
    times+=("$(STARTED_AT=$EPOCHREALTIME "$startup_probe")")
    if [ $((i % 2)) -eq 1 ]; then floor_times+=("$(start_floor)"); fi
done
startup_median=$(median_of "${times[@]}")
floor_median=$(median_of "${floor_times[@]}")
echo "start-up to the first title page: median $startup_median ms, all ${times[*]} ms"
echo "  floor (startup_floor $title_window): median $floor_median ms, all ${floor_times[*]} ms"
echo "  ratio of the medians $(ratio "$startup_median" "$floor_median")x (target <= 1.15x)"

# Pacing: demo_a's own passes in its window and the floor at the same size,
# in turn, a round of each at a time: run together, both would wake on the
# same tick boundaries and wait for each other's processor time.
pacing_rounds=10
round_passes=$((pacing_passes / pacing_rounds))
round_seconds=$(awk -v n="$round_passes" 'BEGIN { printf "%.2f", n / 18.2 }')
: >"$work/pacing.late"
: >"$work/floor.late"
: >"$work/pacing.out"
: >"$work/pacing_floor.out"
for _ in $(seq "$pacing_rounds"); do
    LATENESS_LOG="$work/pacing.late" "$pacing_probe" "$round_passes" >>"$work/pacing.out" 2>&1
    LATENESS_LOG="$work/floor.late" "$floor_program" "${title_window%x*}" "${title_window#*x}" "$round_seconds" \
        >>"$work/pacing_floor.out" 2>&1
done
# Count, median, p99 and max of one file of latenesses.
late_of() { sort -n "$1" | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print 0, "", "", ""; exit }
    p50 = int(NR * 0.5); if (p50 < NR * 0.5) p50++
    p99 = int(NR * 0.99); if (p99 < NR * 0.99) p99++
    printf "%d %.2f %.2f %.2f\n", NR, v[p50], v[p99], v[NR] }'; }
read -r demo_n demo_p50 demo_p99 demo_max <<<"$(late_of "$work/pacing.late")"
read -r floor_n floor_p50 floor_p99 floor_max <<<"$(late_of "$work/floor.late")"
sum_of() { grep '^presents' "$1" | sed -n "s/.*missed ticks \([0-9]*\)  extra presents \([0-9]*\).*/\1 \2/p" |
    awk '{ m += $1; e += $2 } END { printf "missed ticks %d, extra presents %d", m, e }'; }
echo "pacing over $pacing_passes passes of demo_a, $pacing_rounds rounds, beside present_floor at $title_window in turn:"
echo "  demo_a: $demo_n presents, late median $demo_p50 ms, p99 $demo_p99 ms, max $demo_max ms; $(sum_of "$work/pacing.out")"
echo "  floor:  $floor_n presents, late median $floor_p50 ms, p99 $floor_p99 ms, max $floor_max ms; $(sum_of "$work/pacing_floor.out")"
awk -v a="$demo_p50" -v b="$floor_p50" -v c="$demo_p99" -v d="$floor_p99" \
    'BEGIN { if (a == "" || b == "") print "  no lateness to compare"; else printf "  late over the floor: median %+.2f ms, p99 %+.2f ms\n", a - b, c - d }'
grep "wait's end" "$work/pacing.out" | sed -n 's/.*median \([0-9.]*\) ms/\1/p' |
    awk '{ s = s sep $1; sep = ", " } END { print "  from the wait'"'"'s end to the present (a pass and a key poll), median of each round: " s " ms" }'
echo "targets: late within 0.3 ms (median) and 0.5 ms (p99) of the floor's, one present per tick, no missed ticks"
