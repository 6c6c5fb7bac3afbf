#!/usr/bin/env bash
# demo_record --window with its X server killed while the animation runs:
# the run ends at its last whole pass with status 1 and a line naming the
# display, keeps its pictures, trace, GIF and replay.txt, leaves no temporary
# file or staging folder, and replays headless to the same trace.
record=${1:?usage: record_display_lost_test.sh path/to/demo_record}
demo=$record
tools="import convert"
source "$(dirname "$0")/window_lib.sh"
name=demo_a # the window is named after the demo
# What SDL holds for a lost display is left to the process's end on purpose.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

title_shown() { shoot "$work/title.ppm" && [ "$(colour_pixels "$work/title.ppm" '#AAAAAA')" -ge 200 ]; }

start_xvfb
x_display=$DISPLAY
mkdir -p "$work/out"
start_demo_with a --window --out "$work/out/run" --gif "$work/out/run.gif"
until_true 100 title_shown || fail "the title page did not show"
xdotool key --delay 50 space
sleep 1.5
xdotool key --delay 80 6 6 8
sleep 0.5
kill -KILL "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null
xvfb_pid=
until_true 100 demo_ended || fail "demo_record still running 10 s after its X server went"
wait "$demo_pid"
status=$?
demo_pid=
[ "$status" -eq 1 ] || fail "status $status, not 1"
grep -q "^demo_record: the display went away (lost the connection to the display $x_display) after [0-9]* passes; the files written are whole\$" "$work/demo.err" ||
    fail "no line naming the lost display: $(cat "$work/demo.err")"

run=$work/out/run
for f in title.txt title.png setup.png trace.jsonl replay.txt; do
    [ -s "$run/$f" ] || fail "$f was not kept"
done
[ -s "$work/out/run.gif" ] || fail "the GIF was not kept"
passes=$(wc -l <"$run/trace.jsonl")
[ "$passes" -ge 5 ] || fail "only $passes passes traced"
leftovers=$(find "$work/out" -name '*.part' -o -name '.*' -type d)
[ -z "$leftovers" ] || fail "left behind: $leftovers"
echo "lost after $passes passes: $(cat "$run/replay.txt")"

# The replay line reproduces the trace that was kept.
mkdir -p "$work/bin"
ln -sf "$(realpath "$record")" "$work/bin/demo_record"
PATH="$work/bin:$PATH" sh -c "$(cat "$run/replay.txt") --out '$work/replayed'" || fail "the replay exited $?"
cmp -s "$run/trace.jsonl" "$work/replayed/trace.jsonl" || fail "the replay's trace differs from the one kept"
echo "PASS: a lost display keeps the run demo_record played, whole and replayable"
