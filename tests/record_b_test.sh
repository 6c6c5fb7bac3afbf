#!/usr/bin/env bash
# demo_record b end to end: the same arguments give the same files, the trace
# carries demo b's fields, and each pass picture shows, at the traced sprite
# position, the sprite frame the trace names.
set -u
record=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Right from pass 3, a refused reversal at 20, left from 21, up from 30, and
# Escape at 36.
args=(b --clock 1000 --keys "space 3:6 20:4 30:8 36:esc" --passes 45)
"$record" "${args[@]}" --out "$work/one" || fail "first run exited $?"
"$record" "${args[@]}" --out "$work/two" || fail "second run exited $?"
diff -r "$work/one" "$work/two" >/dev/null || fail "two runs with the same arguments differ"

trace=$work/one/trace.jsonl
[ "$(wc -l < "$trace")" -eq 37 ] || fail "trace.jsonl should have 37 lines"
[ ! -e "$work/one/pass-00036.png" ] || fail "the pass that read Escape wrote a picture"
first='{"pass":0,"page":1,"key":"","sprite_x":307,"sprite_y":161,"band_left":214,"band_right":427,"band_step":1,"stripe_start":319,"held_key":"","shown_frame":0,"last_frame":0,"step_phase":1}'
[ "$(sed -n 1p "$trace")" = "$first" ] || fail "first trace line: $(sed -n 1p "$trace")"
sed -n 21p "$trace" | grep -q '"key":"4","sprite_x":341,.*"shown_frame":0,' || fail "pass 20 should refuse the reversal: $(sed -n 21p "$trace")"
sed -n 22p "$trace" | grep -q '"sprite_x":339,.*"shown_frame":2,' || fail "pass 21 should walk left: $(sed -n 22p "$trace")"
tail -n 1 "$trace" | grep -q '"key":"\\u001b",.*"held_key":"8",.*"ended":true}$' || fail "last trace line: $(tail -n 1 "$trace")"

if ! command -v convert >/dev/null; then
  echo "ImageMagick is missing: the pictures were not compared"
  [ $failures -eq 0 ] && exit 77
  exit 1
fi

# A 26 x 27 block as one "#RRGGBB" per line, column within row.
block() { convert "$1" -crop "26x27+$2+$3" +repage txt:- | awk 'NR > 1 { print $3 }'; }

# Frames 1, 3 and 2 stand on the set-up page where they were captured. Frame 0
# is frame 1 without step 2's yellow: there the pass shows anything but yellow.
yellow='#FFFF55'
block "$work/one/setup.png" 1 1 > "$work/frame-1"
block "$work/one/setup.png" 62 1 > "$work/frame-3"
block "$work/one/setup.png" 92 1 > "$work/frame-2"
cp "$work/frame-1" "$work/frame-0"
grep -q "$yellow" "$work/frame-1" || fail "no yellow in frame 1 of the set-up page"

seen=""
for pass in $(seq 0 35); do
  line=$(sed -n "$((pass + 1))p" "$trace")
  field() { echo "$line" | grep -o "\"$1\":-\?[0-9]*" | cut -d: -f2; }
  x=$(field sprite_x) y=$(field sprite_y) frame=$(field shown_frame)
  if [ "$x" -lt 0 ] || [ "$x" -gt 614 ] || [ "$y" -lt 0 ] || [ "$y" -gt 323 ]; then
    fail "pass $pass: the sprite at $x,$y is not wholly on the page"
    continue
  fi
  picture=$(printf '%s/one/pass-%05d.png' "$work" "$pass")
  block "$picture" "$x" "$y" > "$work/shown"
  paste -d' ' "$work/frame-$frame" "$work/shown" |
    awk -v zero="$([ "$frame" -eq 0 ] && echo 1 || echo 0)" -v yellow="$yellow" '
      $1 == "#000000" { next }
      zero && $1 == yellow { if ($2 == yellow) bad++; next }
      $1 != $2 { bad++ }
      END { exit bad > 0 }' ||
    fail "pass $pass: frame $frame is not what the picture shows at $x,$y"
  seen="$seen $frame"
done
for frame in 0 1 2 3; do
  echo "$seen" | grep -q " $frame" || fail "frame $frame was never shown"
done

if [ $failures -eq 0 ]; then echo "demo_record b: all checks passed"; exit 0; fi
exit 1
