#!/usr/bin/env bash
# demo_record --window under a private X server: a run played with xdotool
# (keys on the title page, during the set-up, in bursts, while the program is
# stopped so that passes come late), ended with Escape or SIGTERM, is
# replayed by the headless recorder from its replay.txt with the same trace
# and pictures, byte for byte.
demo=${1:?usage: record_window_test.sh path/to/demo_record}
record=$demo
tools="cmp import convert"
source "$(dirname "$0")/window_lib.sh"

start_xvfb
echo "Xvfb on $DISPLAY"

# Starts demo_record DEMO --window with the rest of the arguments and waits
# for the window named after the demo: $wid.
start_recording() {
    local which=$1
    shift
    set -m
    "$record" "$which" --window "$@" 2>"$work/demo.err" &
    demo_pid=$!
    set +m
    wid=$(timeout 10 xdotool search --sync --onlyvisible --name "^demo_${which}\$" 2>/dev/null | head -n 1)
    [ -n "$wid" ] || fail "no visible window named demo_$which within 10 s"
    timeout 5 xdotool windowfocus --sync "$wid" || fail "could not focus window $wid"
    # The run and its clock start once the window can show something: wait
    # for the title page, so the keys below fall where they are meant to.
    until_true 100 title_shown || fail "demo_$which's title page did not show"
}
title_shown() { shoot "$work/title.ppm" && [ "$(colour_pixels "$work/title.ppm" '#AAAAAA')" -ge 200 ]; }

# Waits for the recorder to end with status 0 and replays its replay.txt.
replay_and_compare() {
    local what=$1 live=$2
    until_true 100 demo_ended || fail "$what: demo_record still running 10 s after the end"
    wait "$demo_pid"
    local status=$?
    demo_pid=
    [ "$status" -eq 0 ] || fail "$what: status $status"
    [ -f "$live/replay.txt" ] || fail "$what: no replay.txt"
    [ "$(wc -l <"$live/replay.txt")" -eq 1 ] || fail "$what: replay.txt is not one line"
    local line
    line=$(cat "$live/replay.txt")
    [ "$(tail -n 1 "$work/demo.err")" = "$line" ] || fail "$what: standard error does not end with the replay line"
    case $line in "demo_record "[ab]" --clock "*" --keys "*" --passes "*) ;; *) fail "$what: replay.txt: $line" ;; esac
    echo "$what: $line"
    printf '%s\n' "$line" >"$live.line"
    mkdir -p "$work/bin"
    ln -sf "$(realpath "$record")" "$work/bin/demo_record"
    PATH="$work/bin:$PATH" sh -c "$line --out '$work/replayed'" || fail "$what: the replay exited $?"
    rm "$live/replay.txt"
    diff -r "$live" "$work/replayed" >/dev/null || {
        diff -r "$live" "$work/replayed" | head -n 5
        fail "$what: the replay differs from the run played in the window"
    }
    [ "$(wc -l <"$live/trace.jsonl")" -ge 10 ] || fail "$what: only $(wc -l <"$live/trace.jsonl") passes"
    rm -rf "$work/replayed"
}

# Stops the program for $1 seconds: the passes around it come late and the
# keys typed meanwhile arrive together.
stall_typing() {
    kill -STOP "$demo_pid"
    xdotool key --delay 20 "${@:2}"
    sleep "$1"
    kill -CONT "$demo_pid"
}

# demo_a, ended with Escape: keys before the Space (read and dropped by the
# title page), right after it (left for the frame loop), a burst while
# stopped, and steering at an ordinary pace.
start_recording a --out "$work/a"
sleep 0.3
xdotool key --delay 10 x 6 space 6 6 Up
sleep 0.4
stall_typing 0.3 6 6 6 6 8 8
xdotool key --delay 60 3 3 1 4 4 4 7 9 2 2
# Keys the shell would act on, were the replay line not quoted.
xdotool key --delay 60 apostrophe dollar semicolon backslash grave quotedbl bar ampersand
sleep 0.2
xdotool key Escape
replay_and_compare "demo_a, Escape" "$work/a"
grep -qF "'\\''" "$work/a.line" || fail "no apostrophe in the replay line: $(cat "$work/a.line")"
tail -n 1 "$work/a/trace.jsonl" | grep -q '"ended":true' || fail "demo_a's last pass did not read Escape"

# demo_b from a clock just before midnight, so the tick count wraps during the
# title page; held-key steering with reversals, then Escape, with a GIF.
start_recording b --clock 1573036 --out "$work/b" --gif "$work/b.gif"
# Long enough on the title page for at least four ticks.
sleep 0.5
xdotool key --delay 30 space 6
sleep 0.5
xdotool key --delay 90 4 6 4 8
stall_typing 0.2 2 6 2
sleep 0.3
xdotool key Escape
replay_and_compare "demo_b, clock across midnight" "$work/b"
clock=$(sed 's/.*--clock \([0-9]*\) .*/\1/' <<<"$(tail -n 1 "$work/demo.err")")
[ "$clock" -lt 1573036 ] || fail "the clock read after midnight should have wrapped, not $clock"
# The window run's GIF: the title page's sixteen blink frames, then one frame a
# pass, every picture different.
if command -v identify >/dev/null; then
    frames=$(identify -ping -format '%T\n' "$work/b.gif" | wc -l)
    passes=$(sed 's/.*--passes \([0-9]*\).*/\1/' <<<"$(tail -n 1 "$work/demo.err")")
    [ "$frames" -eq $((16 + passes)) ] || fail "the window run's GIF has $frames frames for $passes passes"
    # The pass that stood through the 0.2 s stall shows for as long.
    longest=$(identify -ping -format '%T\n' "$work/b.gif" | tail -n "$passes" | sort -n | tail -n 1)
    [ "$longest" -ge 15 ] || fail "no frame of the window run's GIF stood through the stall (longest $longest cs)"
else
    [ -s "$work/b.gif" ] || fail "no GIF from the window run"
fi

# demo_a ended by SIGTERM (as the close button ends it): the pass it cut
# short is neither traced nor replayed.
start_recording a --out "$work/term"
xdotool key --delay 30 space 6 6
sleep 0.8
kill -TERM "$demo_pid"
replay_and_compare "demo_a, SIGTERM" "$work/term"
grep -q '"ended"' "$work/term/trace.jsonl" && fail "a run ended by SIGTERM traced an ended pass"

echo "PASS: runs played in the window replay exactly from replay.txt"
