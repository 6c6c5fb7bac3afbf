#!/usr/bin/env bash
# No display to open a window on: DISPLAY and WAYLAND_DISPLAY unset, or set
# to a display that is not there, and no driver asked for. Each program says so in one line and exits with status 1
# at once, without opening a window on a driver that shows nothing and
# without other libraries' complaints, whether or not there is a runtime
# folder for Wayland.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for demo in "$@"; do
    name=$(basename "$demo")
    for runtime in unset empty; do
        environment=(-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER)
        if [ $runtime = unset ]; then
            environment+=(-u XDG_RUNTIME_DIR)
        else
            environment+=("XDG_RUNTIME_DIR=$work/runtime")
        fi
        start=$(date +%s%N)
        env "${environment[@]}" timeout 10 "$demo" >"$work/out" 2>"$work/err"
        status=$?
        ms=$((($(date +%s%N) - start) / 1000000))
        what="$name, runtime folder $runtime"
        [ $status -eq 1 ] || fail "$what: status $status, not 1"
        [ ! -s "$work/out" ] || fail "$what: wrote to standard output"
        [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q "^$name: no display" "$work/err" ||
            fail "$what: not one clear line: $(cat "$work/err")"
        echo "$what: status $status in $ms ms: $(cat "$work/err")"
    done
    # A display that is not there: the line names it and SDL's reason.
    number=$((RANDOM % 1000 + 7000))
    while [ -e /tmp/.X11-unix/X$number ] || [ -e /tmp/.X$number-lock ]; do number=$((number + 1)); done
    env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR DISPLAY=":$number" \
        timeout 10 "$demo" >"$work/out" 2>"$work/err"
    status=$?
    what="$name, DISPLAY=:$number not there"
    [ $status -eq 1 ] || fail "$what: status $status, not 1"
    [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q "^$name: no display to open a window on: DISPLAY=:$number (SDL: ." "$work/err" ||
        fail "$what: the line does not name the display and SDL's reason: $(cat "$work/err")"
    echo "$what: status $status: $(cat "$work/err")"
done
[ $failures -eq 0 ] || exit 1
echo "PASS: no display, one line and status 1"
