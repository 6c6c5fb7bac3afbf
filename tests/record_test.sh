#!/usr/bin/env bash
# demo_record end to end: the same arguments give the same bytes, the files
# are what they claim to be, and bad input is refused with status 2 and
# nothing written.
set -u
record=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

args=(a --clock 1000 --keys "x space 3:6 4:up 6:esc" --passes 10)
"$record" "${args[@]}" --out "$work/one" || fail "first run exited $?"
"$record" "${args[@]}" --out "$work/two" || fail "second run exited $?"
diff -r "$work/one" "$work/two" >/dev/null || fail "two runs with the same arguments differ"

# Passes 0 to 5 are drawn; the Escape of pass 6 ends the run without a picture.
for n in 0 1 2 3 4 5; do
  [ -f "$work/one/pass-0000$n.png" ] || fail "pass-0000$n.png missing"
done
[ ! -e "$work/one/pass-00006.png" ] || fail "the pass that read Escape wrote a picture"
[ "$(wc -l < "$work/one/trace.jsonl")" -eq 7 ] || fail "trace.jsonl should have 7 lines"
tail -n 1 "$work/one/trace.jsonl" | grep -q '"key":"\\u001b".*"ended":true' || fail "last trace line: $(tail -n 1 "$work/one/trace.jsonl")"
sed -n 1p "$work/one/trace.jsonl" | grep -q '^{"pass":0,"page":1,"key":"",' || fail "first trace line: $(sed -n 1p "$work/one/trace.jsonl")"
sed -n 4p "$work/one/trace.jsonl" | grep -q '"key":"6"' || fail "pass 3 should read the 6"
sed -n 5p "$work/one/trace.jsonl" | grep -q '"key":"\\u0000H"' || fail "pass 4 should read the up arrow"
ls "$work/one" | grep -q '\.part$' && fail "temporary files left behind"

# title.txt: 25 lines of exactly 80 characters.
[ "$(wc -l < "$work/one/title.txt")" -eq 25 ] || fail "title.txt should have 25 lines"
awk 'length($0) != 80 { bad = 1 } END { exit bad }' "$work/one/title.txt" || fail "title.txt lines are not 80 characters"
grep -q '^ \{31\}> VELMORAN-QUIST < \{31\}$' "$work/one/title.txt" || fail "title.txt row 1"

# Pictures are 640 x 350 indexed PNGs.
if command -v identify >/dev/null; then
  for f in title setup pass-00000; do
    info=$(identify -format '%w %h %[png:IHDR.color-type-orig]' "$work/one/$f.png" 2>/dev/null)
    case "$info" in "640 350 3") ;; *) fail "$f.png is '$info'";; esac
  done
fi

# The GIF, read back by an independent decoder: the title page's sixteen blink
# frames, 13 and 14 hundredths in turn as the screen blinks, then one frame per shown page, looping, with delays that add up to
# the run's length (2.16 s of title, then ten ticks) within a hundredth a frame.
if command -v identify >/dev/null; then
  "$record" a --clock 1000 --passes 10 --gif "$work/run.gif" >/dev/null || fail "--gif run exited $?"
  frames=$(identify -ping -format '%T\n' "$work/run.gif" | wc -l)
  [ "$frames" -eq 26 ] || fail "the GIF has $frames frames, not 26"
  title=$(identify -ping -format '%T ' "$work/run.gif" | cut -d' ' -f1-16)
  [ "$title" = "13 14 13 14 13 14 13 14 13 14 13 14 13 14 13 14" ] || fail "the title frames last $title"
  total=$(identify -ping -format '%T\n' "$work/run.gif" | awk '{ s += $1 } END { print s }')
  expected=$(awk 'BEGIN { printf "%d", 216 + 10 * 100 / 18.20648193359375 }')
  awk -v t="$total" -v e="$expected" -v n="$frames" 'BEGIN { d = t - e; if (d < 0) d = -d; exit !(d <= n) }' ||
    fail "GIF delays add up to $total hundredths, expected about $expected"
  identify -ping -format '%T\n' "$work/run.gif" | tail -n 10 | sort -u | tr '\n' ' ' | grep -q '^5 6 $' ||
    fail "tick frames should last 5 or 6 hundredths"
  identify -verbose "$work/run.gif" 2>/dev/null | grep -q 'Iterations: 0' || fail "the GIF does not loop"
  [ "$(identify -ping -format '%W %H\n' "$work/run.gif" | head -n 1)" = "640 480" ] || fail "the GIF is not 640 x 480"
  "$record" a --gif "$work/no/such/dir/x.gif" 2>/dev/null; [ $? -eq 2 ] || fail "--gif in a missing folder should exit 2"
fi

# Without --out the trace goes to standard output and nothing else is written.
lines=$(cd "$work" && "$record" a --clock 5 --passes 3 | wc -l)
[ "$lines" -eq 3 ] || fail "trace on standard output has $lines lines"

# Bad input: status 2, one line on standard error, no output folder made.
bad_runs=(
  "a --bogus"
  "c"
  "a --clock 1573040"
  "a --passes -1"
  "a --keys nokey"
  "a --keys a"
)
for run in "${bad_runs[@]}"; do
  # shellcheck disable=SC2086
  "$record" $run --out "$work/bad" 2>"$work/err"
  status=$?
  [ $status -eq 2 ] || fail "'$run' exited $status, not 2"
  [ "$(wc -l < "$work/err")" -eq 1 ] || fail "'$run' did not print one line: $(cat "$work/err")"
  [ ! -e "$work/bad" ] || { fail "'$run' wrote $work/bad"; rm -rf "$work/bad"; }
done
touch "$work/file"
"$record" a --out "$work/file" 2>/dev/null; [ $? -eq 2 ] || fail "--out on a file should exit 2"
"$record" a --out "$work/no/such/dir" 2>/dev/null; [ $? -eq 2 ] || fail "--out in a missing folder should exit 2"
"$record" --help | grep -q '^usage: demo_record' || fail "--help"

if [ $failures -eq 0 ]; then echo "demo_record: all checks passed"; exit 0; fi
exit 1
