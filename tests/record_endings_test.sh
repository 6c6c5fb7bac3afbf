#!/usr/bin/env bash
# A folder holds one run, whatever happens: a shorter run into a used folder,
# a run that fails on a full disk, a folder holding other things, outputs
# that would land inside the folder, a closed pipe and a signal at any moment.
set -u
record=${1:?usage: record_endings_test.sh path/to/demo_record}
work=$(mktemp -d)
mounts=()
cleanup() {
    for m in "${mounts[@]}"; do umount "$m" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# What a folder holds, byte for byte.
sums() { (cd "$1" && find . -type f | sort | xargs -r sha256sum); }
# Nothing temporary under $2: no .part file, no staging folder.
no_leftovers() {
    local what=$1 where=$2 left
    left=$(find "$where" -name '*.part' -o -name '.*.??????' 2>/dev/null)
    [ -z "$left" ] || fail "$what: left behind: $left"
}
refused() {
    local what=$1
    shift
    "$record" "$@" >/dev/null 2>"$work/err"
    local status=$?
    [ $status -eq 2 ] || fail "$what: status $status, not 2"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$what: not one line: $(cat "$work/err")"
    echo "$what: $(cat "$work/err")"
}

# A shorter run into a used folder: only its own files remain.
"$record" a --clock 5 --passes 10 --out "$work/mix" || fail "first run exited $?"
"$record" a --clock 7 --passes 3 --out "$work/mix" || fail "shorter run exited $?"
[ "$(ls "$work/mix" | tr '\n' ' ')" = "pass-00000.png pass-00001.png pass-00002.png setup.png title.png title.txt trace.jsonl " ] ||
    fail "shorter run: the folder holds $(ls "$work/mix" | tr '\n' ' ')"
[ "$(wc -l <"$work/mix/trace.jsonl")" -eq 3 ] || fail "shorter run: not its own trace"
"$record" a --clock 7 --passes 3 --out "$work/fresh" && [ "$(sums "$work/mix")" = "$(sums "$work/fresh")" ] ||
    fail "the run into a used folder differs from one into a fresh folder"
chmod 0750 "$work/mix"
"$record" a --clock 7 --passes 2 --out "$work/mix/" || fail "run into DIR/ exited $?"
[ "$(stat -c %a "$work/mix")" = 750 ] || fail "the folder's mode was not kept: $(stat -c %a "$work/mix")"
no_leftovers "used folders" "$work"

# A folder holding anything but a run's files is refused and left as it was.
for kind in file folder link; do
    mkdir "$work/own_$kind"
    cp "$work/mix/trace.jsonl" "$work/own_$kind/"
    case $kind in
    file) echo notes >"$work/own_$kind/notes.txt" ;;
    folder) mkdir "$work/own_$kind/pass-00001.png" ;;
    link) ln -s /etc/hostname "$work/own_$kind/title.txt" ;;
    esac
    before=$(ls -lA "$work/own_$kind")
    refused "a folder holding a $kind of its own" a --clock 5 --passes 2 --out "$work/own_$kind"
    [ "$(ls -lA "$work/own_$kind")" = "$before" ] || fail "a folder holding a $kind: changed"
done
# A symlink to a folder stands for that folder, and stays a symlink.
mkdir "$work/real"
ln -s real "$work/latest"
"$record" a --clock 5 --passes 2 --out "$work/latest" || fail "--out a symlink to a folder exited $?"
[ -L "$work/latest" ] && [ -f "$work/real/pass-00001.png" ] || fail "--out a symlink: the run is not in the folder"
no_leftovers "folders of their own" "$work"

# Outputs that would land inside the folder: refused before anything is written.
for name in pass-00001.png trace.jsonl title.txt new.gif; do
    before=$(sums "$work/mix")
    refused "--gif DIR/$name" a --clock 5 --passes 3 --out "$work/mix" --gif "$work/mix/$name"
    [ "$(sums "$work/mix")" = "$before" ] || fail "--gif DIR/$name: the folder changed"
done
refused "--gif into a new DIR" a --clock 5 --passes 3 --out "$work/new" --gif "$work/new/run.gif"
[ ! -e "$work/new" ] || fail "--gif into a new DIR: the folder was left"
no_leftovers "colliding outputs" "$work"

# Two recorders on a folder that is not there yet: the second is refused.
"$record" a --clock 5 --passes 100000 --out "$work/race" >/dev/null 2>&1 &
first=$!
for _ in $(seq 100); do [ -d "$work/race" ] && break; sleep 0.05; done
refused "a second recorder on a new folder" a --clock 5 --passes 3 --out "$work/race"
kill -s TERM $first
wait $first
[ $? -eq 143 ] || fail "the first recorder was not stopped by its signal"
[ -s "$work/race/trace.jsonl" ] || fail "the stopped recorder did not keep its run"

# A closed pipe: status 2, one line, nothing temporary, the earlier run whole.
before=$(sums "$work/mix")
"$record" a --clock 5 --passes 100000 --out "$work/mix" --gif "$work/pipe.gif" --trace - 2>"$work/err" | head -n 1 >/dev/null
status=${PIPESTATUS[0]}
[ $status -eq 2 ] || fail "closed pipe: status $status, not 2"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "closed pipe: not one line: $(cat "$work/err")"
echo "closed pipe: $(cat "$work/err")"
[ "$(sums "$work/mix")" = "$before" ] || fail "closed pipe: the earlier run changed"
[ ! -e "$work/pipe.gif" ] || fail "closed pipe: a GIF of a failed run"
no_leftovers "closed pipe" "$work"

# A signal at any moment, the first milliseconds included: a whole run or
# none, and nothing temporary. Job control on, so SIGINT reaches a
# background job.
set -m
for delay in 0 0 0 0.001 0.002 0.003 0.005 0.01 0.02 0.05; do
    for sig in INT TERM; do
        rm -rf "$work/sig" "$work/sig.gif"
        "$record" a --clock 5 --passes 100000 --out "$work/sig" --gif "$work/sig.gif" >/dev/null 2>"$work/err" &
        pid=$!
        sleep $delay
        kill -s $sig $pid
        wait $pid
        status=$?
        [ $status -eq $((128 + $(kill -l $sig))) ] || fail "SIG$sig after ${delay}s: status $status: $(cat "$work/err")"
        no_leftovers "SIG$sig after ${delay}s" "$work"
        if [ -e "$work/sig/trace.jsonl" ]; then
            pictures=$(find "$work/sig" -name 'pass-*.png' | wc -l)
            [ "$pictures" -eq "$(wc -l <"$work/sig/trace.jsonl")" ] || fail "SIG$sig after ${delay}s: not one run"
        fi
    done
done
set +m

# Any name a folder takes: a 254-byte GIF name.
long=$(printf 'g%.0s' $(seq 250)).gif
"$record" a --clock 5 --passes 2 --gif "$work/$long" 2>"$work/err" || fail "a 254-byte GIF name: $(cat "$work/err")"
[ -s "$work/$long" ] || fail "a 254-byte GIF name: no GIF"
rm -f "$work/$long"
no_leftovers "a 254-byte GIF name" "$work"

# An 8 MiB script of control bytes: refused in a line to read.
head -c 8388608 /dev/zero | tr '\0' '\001' >"$work/bad.keys"
refused "an 8 MiB bad script" a --keys-file "$work/bad.keys"
[ "$(wc -c <"$work/err")" -lt 1000 ] || fail "an 8 MiB bad script: a message of $(wc -c <"$work/err") bytes"
rm -f "$work/bad.keys"

# A file system of its own for the full-disk case and a mount point as the
# folder; CI runs as root, elsewhere these are skipped.
mkdir "$work/fs"
if [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o size=400k tmpfs "$work/fs" 2>/dev/null; then
    mounts+=("$work/fs")
    "$record" a --clock 5 --passes 3 --out "$work/fs/run" --gif "$work/fs/run.gif" || fail "a small run on the small disk exited $?"
    before=$(sums "$work/fs")
    refused "a long run on a full disk" a --clock 9 --keys "space 1:6" --passes 500 --out "$work/fs/run" --gif "$work/fs/run.gif"
    [ "$(sums "$work/fs")" = "$before" ] || fail "full disk: the earlier run changed"
    no_leftovers "full disk" "$work/fs"
    [ "$(ls -A "$work/fs" | tr '\n' ' ')" = "run run.gif " ] || fail "full disk: the disk holds $(ls -A "$work/fs")"
    refused "--out a mount point" a --clock 5 --passes 3 --out "$work/fs"
else
    echo "SKIP: the full-disk case needs root to mount a tmpfs"
fi

if [ $failures -eq 0 ]; then echo "demo_record endings: all checks passed"; exit 0; fi
exit 1
