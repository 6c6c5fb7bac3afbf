#!/usr/bin/env bash
# Each demo animating on SDL's Wayland driver, in weston nested in a private
# Xvfb (pixman rendering), at output scale 1: the processor share of one core
# of the demo and of weston over 10 s, the window's own way (a texture of its
# size in pixels shown by a renderer) beside SDL's framebuffer stand-in
# (SDL_FRAMEBUFFER_ACCELERATION=1), the floor: what the driver offers itself.
#
#   bench/wayland_idle.sh [BUILD_DIR] [RUNS]     (default: build, 2)
set -u

build=$(cd "${1:-build}" && pwd)
runs=${2:-2}
seconds=10
for tool in Xvfb xdotool weston; do
    command -v "$tool" >/dev/null 2>&1 || { echo "wayland_idle.sh: $tool is missing"; exit 1; }
done

. "$(dirname "$0")/private_x.sh"
start_xvfb 1024x768 wayland_idle.sh
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
weston --backend=x11-backend.so --use-pixman --no-config --idle-time=0 --socket=wayland-bench \
    --width=1024 --height=768 >"$work/weston.log" 2>&1 &
weston_pid=$!
pids+=("$weston_pid")
for _ in $(seq 100); do
    [ -S "$XDG_RUNTIME_DIR/wayland-bench" ] && break
    sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/wayland-bench" ] || { tail -n 5 "$work/weston.log"; echo "wayland_idle.sh: weston did not start"; exit 1; }
export WAYLAND_DISPLAY=wayland-bench SDL_VIDEODRIVER=wayland
unset SDL_FRAMEBUFFER_ACCELERATION SDL_RENDER_DRIVER
weston_window=$(xdotool search --class weston | head -n 1)

cpu_ticks() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ t += $1 } END { printf "%d", t }'; }
now() { date +%s.%N; }
share() { awk -v c0="$1" -v c1="$2" -v t0="$3" -v t1="$4" 'BEGIN { printf "%.2f", 100 * (c1 - c0) / 1e9 / (t1 - t0) }'; }

# Prints the demo's and weston's share while the demo animates.
measure() {
    local demo=$1
    shift
    env "$@" "$demo" 2>/dev/null &
    local pid=$!
    sleep 2
    xdotool windowfocus --sync "$weston_window" 2>/dev/null
    xdotool key space
    sleep 2
    local d0 w0 t0 d1 w1 t1
    d0=$(cpu_ticks "$pid") w0=$(cpu_ticks "$weston_pid") t0=$(now)
    sleep "$seconds"
    d1=$(cpu_ticks "$pid") w1=$(cpu_ticks "$weston_pid") t1=$(now)
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    echo "$(share "$d0" "$d1" "$t0" "$t1") $(share "$w0" "$w1" "$t0" "$t1")"
}

printf '%-7s %4s %14s %14s %14s %14s %7s\n' demo run "own: demo" "own: weston" "floor: demo" "floor: weston" ratio
for name in demo_a demo_b; do
    for run in $(seq "$runs"); do
        read -r own_demo own_weston < <(measure "$build/$name/$name" NOTHING=1)
        read -r floor_demo floor_weston < <(measure "$build/$name/$name" SDL_FRAMEBUFFER_ACCELERATION=1)
        ratio=$(awk -v a="$own_demo" -v b="$floor_demo" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')
        printf '%-7s %4s %13s%% %13s%% %13s%% %13s%% %6sx\n' "$name" "$run" "$own_demo" "$own_weston" "$floor_demo" \
            "$floor_weston" "$ratio"
    done
done
echo "(percent of one core from schedstat over ${seconds} s animating; own: the window's texture of its pixel size;"
echo " floor: SDL's framebuffer stand-in, SDL_FRAMEBUFFER_ACCELERATION=1, the same binary)"
