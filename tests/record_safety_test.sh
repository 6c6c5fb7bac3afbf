#!/usr/bin/env bash
# demo_record in a hostile or busy output folder: symlinks planted under the
# temporary names it once used, a device, FIFO or symlink to a device as
# --gif, a second recorder on a busy folder, signals mid-run and bytes above
# 0x7f in an argument.
set -u
record=${1:?usage: record_safety_test.sh path/to/demo_record}
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Every line of a trace is whole.
whole_trace() {
    local what=$1 trace=$2
    [ -s "$trace" ] || { fail "$what: no trace"; return; }
    [ "$(tail -c 1 "$trace" | od -An -c | tr -d ' ')" = '\n' ] || fail "$what: the trace ends inside a line"
    grep -qv '^{"pass":[0-9]*,.*}$' "$trace" && fail "$what: a broken trace line: $(grep -v '^{"pass":' "$trace" | head -1)"
    [ "$(tr -d '\000' <"$trace" | wc -c)" -eq "$(wc -c <"$trace")" ] || fail "$what: NUL bytes in the trace"
    return 0
}

# Symlinks planted under every fixed temporary name the recorder ever used,
# pointing outside the folder: the GIF's beside it are never opened, and a
# folder holding any is no run's folder, so it is refused and left as it is.
mkdir -p "$work/planted" "$work/outside"
echo precious >"$work/outside/victim"
for name in trace.jsonl.part .demo_record-probe title.txt.part title.png.part setup.png.part \
            pass-00000.png.part pass-00001.png.part; do
    ln -s "$work/outside/victim" "$work/planted/$name"
done
ln -s "$work/outside/victim" "$work/planted.gif.part"
"$record" a --clock 5 --passes 2 --out "$work/planted" --gif "$work/planted.gif" 2>"$work/err"
status=$?
[ $status -eq 2 ] || fail "planted symlinks: status $status, not 2: $(cat "$work/err")"
[ "$(cat "$work/outside/victim")" = precious ] || fail "planted symlinks: a file outside the folder was written"
[ "$(ls -A "$work/planted" | wc -l)" -eq 7 ] || fail "planted symlinks: the folder changed: $(ls -A "$work/planted")"
"$record" a --clock 5 --passes 2 --out "$work/fresh" --gif "$work/planted.gif" 2>"$work/err" ||
    fail "planted GIF symlink: $(cat "$work/err")"
[ "$(cat "$work/outside/victim")" = precious ] || fail "planted GIF symlink: followed"
[ -f "$work/fresh/trace.jsonl" ] && [ -f "$work/fresh/pass-00001.png" ] && [ -f "$work/planted.gif" ] ||
    fail "planted GIF symlink: the run's files are missing"

# A symlink under a run's file name is not a run's file either.
mkdir "$work/linked"
ln -s "$work/outside/victim" "$work/linked/title.txt"
"$record" a --clock 5 --passes 1 --out "$work/linked" 2>"$work/err"
[ $? -eq 2 ] || fail "final symlink: not refused"
[ "$(cat "$work/outside/victim")" = precious ] || fail "final symlink: followed"
[ -L "$work/linked/title.txt" ] || fail "final symlink: removed"

# Targets that are not files: refused with status 2 and one line, and still
# there afterwards.
refused_target() {
    local what=$1 target=$2 test_op=$3
    "$record" a --clock 5 --passes 2 --gif "$target" >/dev/null 2>"$work/err"
    local status=$?
    [ $status -eq 2 ] || fail "--gif $what: status $status, not 2"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "--gif $what: not one line: $(cat "$work/err")"
    test "$test_op" "$target" || fail "--gif $what: the $what was replaced"
    [ -z "$(find "$(dirname "$target")" -name '*.part')" ] || fail "--gif $what: temporary files left"
    echo "--gif $what: $(cat "$work/err")"
}
mkdir "$work/nodes"
mkfifo "$work/nodes/fifo"
refused_target FIFO "$work/nodes/fifo" -p
ln -s /dev/null "$work/nodes/null_link"
refused_target "symlink to /dev/null" "$work/nodes/null_link" -L
[ -c /dev/null ] || fail "/dev/null is no longer a device"
if [ "$(id -u)" -eq 0 ] && mknod "$work/nodes/null" c 1 3 2>/dev/null; then
    refused_target device "$work/nodes/null" -c
else
    echo "SKIP: a device node of our own needs root"
fi
"$record" a --clock 5 --passes 2 --out "$work/nodes/fifo" >/dev/null 2>"$work/err"
[ $? -eq 2 ] && [ -p "$work/nodes/fifo" ] || fail "--out a FIFO: not refused, or replaced"

# Two recorders on one folder: the second is refused at once, naming the
# folder, and touches nothing; the first finishes whole.
"$record" a --clock 5 --keys "space" --passes 400 --out "$work/busy" >/dev/null 2>"$work/first_err" &
first=$!
pids+=($first)
# The run is made in a staging folder beside the folder until its end.
for _ in $(seq 100); do compgen -G "$work/.busy.*/title.png" >/dev/null && break; sleep 0.05; done
before=$(ls -A "$work" | grep -c '^\.busy\.')
"$record" a --clock 9 --passes 3 --out "$work/busy" >/dev/null 2>"$work/err"
status=$?
[ $status -eq 2 ] || fail "second recorder: status $status, not 2"
grep -q "$work/busy" "$work/err" && [ "$(wc -l <"$work/err")" -eq 1 ] ||
    fail "second recorder: not one line naming the folder: $(cat "$work/err")"
echo "second recorder: $(cat "$work/err")"
wait $first
status=$?
[ $status -eq 0 ] || fail "first recorder: status $status: $(cat "$work/first_err")"
whole_trace "first recorder" "$work/busy/trace.jsonl"
[ "$(wc -l <"$work/busy/trace.jsonl")" -eq 400 ] || fail "first recorder: $(wc -l <"$work/busy/trace.jsonl") trace lines, not 400"
grep -q '"pass":0,' "$work/busy/trace.jsonl" && [ "$(grep -c '"pass":0,' "$work/busy/trace.jsonl")" -eq 1 ] ||
    fail "first recorder: the trace has another run's lines"
[ "$before" -ge 1 ] || fail "first recorder had not started"

# Signals mid-run: a status of 128 + the signal, only whole files, no
# temporary ones, and one pass picture per trace line. Job control on, so a
# background job's SIGINT is not ignored from the start.
set -m
for sig in INT TERM HUP; do
    dir="$work/signal_$sig"
    "$record" a --clock 5 --keys "space" --passes 100000 --out "$dir" --gif "$dir.gif" >/dev/null 2>"$work/err" &
    pid=$!
    pids+=($pid)
    for _ in $(seq 200); do compgen -G "$work/.signal_$sig.*/pass-00005.png" >/dev/null && break; sleep 0.05; done
    kill -s $sig $pid
    wait $pid
    status=$?
    expected=$((128 + $(kill -l $sig)))
    [ $status -eq $expected ] || fail "SIG$sig: status $status, not $expected"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "SIG$sig: not one line: $(cat "$work/err")"
    echo "SIG$sig: status $status: $(cat "$work/err")"
    [ -z "$(find "$dir" "$dir.gif"* -name '*.part')" ] || fail "SIG$sig: temporary files left: $(find "$dir" "$dir.gif"* -name '*.part')"
    [ -z "$(ls -A "$work" | grep "^\.signal_$sig\.")" ] || fail "SIG$sig: a staging folder left"
    whole_trace "SIG$sig" "$dir/trace.jsonl"
    pictures=$(find "$dir" -name 'pass-*.png' | wc -l)
    [ "$pictures" -eq "$(wc -l <"$dir/trace.jsonl")" ] || fail "SIG$sig: $pictures pictures for $(wc -l <"$dir/trace.jsonl") trace lines"
    if command -v identify >/dev/null; then
        identify "$dir.gif" "$dir/pass-00000.png" "$(ls "$dir"/pass-*.png | tail -1)" >/dev/null 2>&1 ||
            fail "SIG$sig: a picture is not whole"
    fi
done
set +m

# Bytes above 0x7f and control bytes in an argument come back as escapes.
"$record" a $'caf\xc3\xa9\x1b[31m' >/dev/null 2>"$work/err"
LC_ALL=C grep -q $'[\x80-\xff\x1b]' "$work/err" && fail "raw bytes echoed: $(od -c "$work/err" | head -3)"
grep -qF 'caf\xc3\xa9\x1b[31m' "$work/err" || fail "the argument's escapes are missing: $(cat "$work/err")"

if [ $failures -eq 0 ]; then echo "demo_record safety: all checks passed"; exit 0; fi
exit 1
