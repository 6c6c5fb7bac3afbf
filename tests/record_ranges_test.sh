#!/usr/bin/env bash
# demo_record's ways to pick what it writes: a key script from a file or
# standard input of any length, pictures and GIF frames only from a pass on,
# the GIF's size, and the trace on standard output only when asked for.
set -u
record=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# 30,000 items, longer than one command-line argument may be (128 KiB):
# the sprite steps right and left in turn, one key a pass.
awk 'BEGIN { printf "space"; for (p = 0; p < 30000; p++) printf " %d:%s", p, (p % 2 ? "4" : "6"); print "" }' >"$work/keys.txt"
[ "$(wc -c <"$work/keys.txt")" -gt 131072 ] || fail "the key file is too short to test"
"$record" a --clock 1000 --keys-file "$work/keys.txt" --passes 30000 >"$work/file.jsonl" || fail "--keys-file exited $?"
"$record" a --clock 1000 --keys-file - --passes 30000 <"$work/keys.txt" >"$work/stdin.jsonl" || fail "--keys-file - exited $?"
[ "$(wc -l <"$work/file.jsonl")" -eq 30000 ] || fail "the 30,000-key run traced $(wc -l <"$work/file.jsonl") passes"
cmp -s "$work/file.jsonl" "$work/stdin.jsonl" || fail "the script from standard input ran differently"
tail -n 1 "$work/file.jsonl" | grep -q '^{"pass":29999,"page":0,"key":"4","sprite_x":267,' ||
    fail "pass 29999: $(tail -n 1 "$work/file.jsonl" | cut -c 1-80)"
# The same keys given on the command line run the same.
short="space 3:6 4:up 9:esc"
printf '%s\n' "$short" >"$work/short.txt"
"$record" b --clock 77 --keys "$short" --passes 12 >"$work/inline.jsonl"
"$record" b --clock 77 --keys-file "$work/short.txt" --passes 12 >"$work/fromfile.jsonl"
cmp -s "$work/inline.jsonl" "$work/fromfile.jsonl" || fail "--keys-file and --keys differ for the same script"

# --from 5: pictures and GIF frames of passes 5 on, the same pictures as the
# whole run's; every pass still traced; no title page.
args=(a --clock 1000 --keys "space 2:6 6:8 7:8" --passes 10)
"$record" "${args[@]}" --out "$work/whole" --gif "$work/whole.gif" || fail "whole run exited $?"
"$record" "${args[@]}" --from 5 --out "$work/part" --gif "$work/part.gif" || fail "--from 5 exited $?"
[ "$(cd "$work/part" && ls | tr '\n' ' ')" = "pass-00005.png pass-00006.png pass-00007.png pass-00008.png pass-00009.png trace.jsonl " ] ||
    fail "--from 5 wrote: $(cd "$work/part" && ls | tr '\n' ' ')"
for n in 5 6 7 8 9; do
    cmp -s "$work/whole/pass-0000$n.png" "$work/part/pass-0000$n.png" || fail "pass-0000$n.png differs with --from 5"
done
cmp -s "$work/whole/trace.jsonl" "$work/part/trace.jsonl" || fail "--from changed the trace"
if command -v identify >/dev/null; then
    [ "$(identify -ping -format '%T\n' "$work/part.gif" | wc -l)" -eq 5 ] ||
        fail "the --from 5 GIF has $(identify -ping -format '%T\n' "$work/part.gif" | wc -l) frames, not 5"
    # Its last frame, coalesced, is the whole run's last frame.
    convert "$work/whole.gif" -coalesce "$work/whole-%02d.png" && convert "$work/part.gif" -coalesce "$work/part-%02d.png"
    [ "$(compare -metric AE "$work/whole-25.png" "$work/part-04.png" null: 2>&1)" = 0 ] ||
        fail "the --from GIF's last frame differs from the whole run's"
fi
# --from past the last pass is refused; a run that Escape ends before --from
# still gives a GIF a reader takes, of its last picture, and says so.
"$record" a --clock 1000 --passes 3 --from 3 --out "$work/none" 2>"$work/err"
[ $? -eq 2 ] && [ "$(wc -l <"$work/err")" -eq 1 ] && [ ! -e "$work/none" ] || fail "--from past the end: $(cat "$work/err")"
"$record" a --clock 1000 --keys "space 2:esc" --passes 10 --from 5 --out "$work/early" --gif "$work/early.gif" 2>"$work/err" ||
    fail "Escape before --from exited $?"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "Escape before --from said: $(cat "$work/err")"
[ "$(ls "$work/early")" = trace.jsonl ] || fail "Escape before --from wrote pictures"
if command -v identify >/dev/null; then
    [ "$(identify -format '%wx%h\n' "$work/early.gif" 2>/dev/null)" = 640x480 ] || fail "Escape before --from: the GIF is not one frame ImageMagick reads"
fi

# --gif-size: 640 x 480 by default, sharp (no colour but the 16), a 200-pass
# GIF that ImageMagick reads and coalesces within its default resource policy.
if command -v identify >/dev/null; then
    "$record" a --clock 1000 --keys "space 20:6 21:6 40:8" --passes 200 --gif "$work/small.gif" || fail "200-pass GIF exited $?"
    echo "200-pass GIF at 640 x 480: $(wc -c <"$work/small.gif") bytes"
    mkdir "$work/frames"
    convert "$work/small.gif" -coalesce "$work/frames/f%03d.png" 2>"$work/convert.err" ||
        fail "ImageMagick could not coalesce the 200-pass GIF: $(head -n 1 "$work/convert.err")"
    frames=$(ls "$work/frames" | wc -l)
    [ "$frames" -eq 216 ] || fail "coalesced into $frames frames, not 216"
    [ "$(identify -format '%w %h' "$work/frames/f100.png")" = "640 480" ] || fail "the frames are not 640 x 480"
    colours=$(identify -format '%k' "$work/frames/f100.png")
    [ "$colours" -le 16 ] || fail "a coalesced frame has $colours colours: blended"
    for size in 1280x960 1920x1440; do
        "$record" b --clock 9 --passes 4 --gif "$work/$size.gif" --gif-size "$size" || fail "--gif-size $size exited $?"
        [ "$(identify -ping -format '%Wx%H\n' "$work/$size.gif" | head -n 1)" = "$size" ] || fail "--gif-size $size"
    done
fi

# The trace: on standard output without --out and --gif, or with --trace -;
# otherwise standard output stays quiet.
[ "$("$record" a --clock 5 --passes 3 --gif "$work/q.gif" | wc -c)" -eq 0 ] || fail "--gif printed on standard output"
[ "$("$record" a --clock 5 --passes 3 --out "$work/q" | wc -c)" -eq 0 ] || fail "--out printed on standard output"
"$record" a --clock 5 --passes 3 --gif "$work/t.gif" --out "$work/t" --trace - >"$work/t.jsonl" || fail "--trace - exited $?"
cmp -s "$work/t.jsonl" "$work/t/trace.jsonl" || fail "--trace - printed other than trace.jsonl"

# Bad input: status 2, one line, nothing written.
bad_runs=(
  "a --keys-file $work/missing"
  "a --keys-file $work"
  "a --keys space --keys-file $work/keys.txt"
  "a --window --keys space"
  "a --from -1"
  "a --gif-size 800x600"
  "a --gif-size 640x350"
  "a --trace out.jsonl"
  "a --keys-file /dev/zero"
)
printf 'a b\n' >"$work/nospace.txt"
bad_runs+=("a --keys-file $work/nospace.txt")
for run in "${bad_runs[@]}"; do
  # shellcheck disable=SC2086
  "$record" $run --out "$work/bad" 2>"$work/err" >/dev/null
  status=$?
  [ $status -eq 2 ] || fail "'$run' exited $status, not 2"
  [ "$(wc -l < "$work/err")" -eq 1 ] || fail "'$run' did not print one line: $(cat "$work/err")"
  [ ! -e "$work/bad" ] || { fail "'$run' wrote $work/bad"; rm -rf "$work/bad"; }
done

# --window with no display: one line, status 1, before anything is written.
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR "$record" a --window --out "$work/nowin" \
    --gif "$work/nowin.gif" 2>"$work/err"
status=$?
[ $status -eq 1 ] || fail "--window without a display exited $status, not 1"
grep -q '^demo_record: no display' "$work/err" && [ "$(wc -l <"$work/err")" -eq 1 ] || fail "--window without a display said: $(cat "$work/err")"
[ ! -e "$work/nowin" ] && [ ! -e "$work/nowin.gif" ] && [ ! -e "$work/nowin.gif.part" ] || fail "--window without a display wrote files"

[ $failures -eq 0 ] && echo "demo_record ranges: all checks passed"
exit $((failures > 0))
