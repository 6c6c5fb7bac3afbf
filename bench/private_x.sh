# Sourced by the bench scripts that need a window: a scratch folder, the
# processes started into pids ended with it on exit, and a private Xvfb.
# Sets work, pids and, after start_xvfb, xvfb_pid and DISPLAY.

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

# start_xvfb WIDTHxHEIGHT NAME: NAME says who failed when Xvfb gives no display.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.err" &
    xvfb_pid=$!
    pids+=("$xvfb_pid")
    for _ in $(seq 100); do
        grep -q '^[0-9][0-9]*$' "$work/display" && break
        sleep 0.1
    done
    grep -q '^[0-9][0-9]*$' "$work/display" || { cat "$work/xvfb.err"; echo "$2: Xvfb gave no display"; exit 1; }
    export DISPLAY=":$(head -n 1 "$work/display")"
}
