#!/usr/bin/env bash
# demo_record when its output cannot be written: a read-only or missing
# folder, a full file system, a FILE that is a folder, a picture's name taken
# by a folder. Each ends with status 2 and one line on standard error, and no
# file stands under its final name unless it is whole.
set -u
record=${1:?usage: record_faults_test.sh path/to/demo_record}
work=$(mktemp -d)
mounts=()
cleanup() {
    for m in "${mounts[@]}"; do umount "$m" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Runs demo_record with "$@" and expects status 2 and one line on standard
# error naming demo_record.
refused() {
    local what=$1
    shift
    "$record" "$@" >"$work/out" 2>"$work/err"
    local status=$?
    [ $status -eq 2 ] || fail "$what: status $status, not 2"
    [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q '^demo_record: ' "$work/err" ||
        fail "$what: not one line on standard error: $(cat "$work/err")"
    echo "$what: $(cat "$work/err")"
}

# No temporary files anywhere under $1, and every picture there decodes.
nothing_half_written() {
    local what=$1 dir=$2
    local parts
    parts=$(find "$dir" -name '*.part' 2>/dev/null)
    [ -z "$parts" ] || fail "$what: temporary files left: $parts"
    if command -v identify >/dev/null; then
        local f
        while IFS= read -r f; do
            identify "$f" >/dev/null 2>&1 || fail "$what: $f is not a whole picture"
        done < <(find "$dir" -type f \( -name '*.png' -o -name '*.gif' \) 2>/dev/null)
    fi
}

# A small file system of its own for the read-only and full cases; CI runs as
# root, elsewhere these cases are skipped.
can_mount=0
if [ "$(id -u)" -eq 0 ] && mkdir -p "$work/probe" && mount -t tmpfs -o size=64k tmpfs "$work/probe" 2>/dev/null; then
    umount "$work/probe"
    can_mount=1
fi

mkdir "$work/folder"
refused "FILE a folder" a --clock 5 --passes 3 --gif "$work/folder"
[ -z "$(ls -A "$work/folder")" ] || fail "FILE a folder: something was written into it"
[ ! -e "$work/folder.part" ] || fail "FILE a folder: $work/folder.part left behind"

refused "--gif in a missing folder" a --clock 5 --passes 3 --gif "$work/missing/run.gif"
refused "--out in a missing folder" a --clock 5 --passes 3 --out "$work/missing/run"
[ ! -e "$work/missing" ] || fail "a missing folder was made"

# A picture's or the trace's name taken by a folder: no run's folder, so it
# is refused and left as it was.
for name in pass-00002.png trace.jsonl; do
    mkdir -p "$work/taken_$name/$name"
    refused "$name's name taken by a folder" a --clock 5 --passes 6 --out "$work/taken_$name"
    [ "$(ls -A "$work/taken_$name")" = "$name" ] || fail "$name's name taken: the folder changed: $(ls -A "$work/taken_$name")"
done
[ -z "$(ls -A "$work" | grep '^\.taken')" ] || fail "a staging folder left: $(ls -A "$work")"

# The trace on standard output, which cannot take it.
if [ -w /dev/full ]; then
    "$record" a --clock 5 --passes 2000 >/dev/full 2>"$work/err"
    status=$?
    [ $status -eq 2 ] || fail "trace to /dev/full: status $status, not 2"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "trace to /dev/full: not one line: $(cat "$work/err")"
    echo "trace to /dev/full: $(cat "$work/err")"
fi

if [ $can_mount -eq 0 ]; then
    echo "SKIP: the read-only and full file system cases need root to mount a tmpfs"
else
    mkdir "$work/ro"
    mount -t tmpfs -o ro,size=64k tmpfs "$work/ro" && mounts+=("$work/ro")
    refused "--out on a read-only file system" a --clock 5 --passes 3 --out "$work/ro/run"
    refused "--out a read-only folder" a --clock 5 --passes 3 --out "$work/ro"
    refused "--gif on a read-only file system" a --clock 5 --passes 3 --gif "$work/ro/run.gif"
    [ -z "$(ls -A "$work/ro")" ] || fail "something was written on the read-only file system"

    # Room for the first pictures but not for a long run.
    mkdir "$work/full"
    mount -t tmpfs -o size=96k tmpfs "$work/full" && mounts+=("$work/full")
    refused "--out on a full file system" a --clock 5 --keys "space 1:6" --passes 500 --out "$work/full/run"
    nothing_half_written "--out on a full file system" "$work/full"
    [ ! -e "$work/full/run/trace.jsonl" ] || fail "trace.jsonl written for a run that failed"
    rm -rf "$work/full/run"

    refused "--gif on a full file system" a --clock 5 --passes 500 --gif "$work/full/run.gif"
    [ -z "$(ls -A "$work/full")" ] || fail "the GIF left $(ls -A "$work/full")"

    # The trace alone overflows: a trace line per pass on standard output.
    "$record" a --clock 5 --passes 5000 >"$work/full/trace.jsonl" 2>"$work/err"
    status=$?
    [ $status -eq 2 ] || fail "trace on a full file system: status $status, not 2"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "trace on a full file system: not one line: $(cat "$work/err")"
    echo "trace on a full file system: $(cat "$work/err")"
    rm -f "$work/full/trace.jsonl"

    # Full before anything: not even the first picture fits.
    head -c 90k /dev/zero >"$work/full/filler" 2>/dev/null
    refused "--out on a file system already full" a --clock 5 --passes 3 --out "$work/full/run"
    nothing_half_written "--out on a file system already full" "$work/full"
fi

if [ $failures -eq 0 ]; then echo "demo_record faults: all checks passed"; exit 0; fi
exit 1
