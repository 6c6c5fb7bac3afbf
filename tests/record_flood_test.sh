#!/usr/bin/env bash
# 1,000 keys typed during one pass of demo_record: the keyboard buffer keeps
# the first 15, the program reads them one a pass in order and then nothing,
# and it ends on an Escape only if the Escape is among the keys kept.
set -u
record=${1:?usage: record_flood_test.sh path/to/demo_record}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Digits, letters and arrows; NAMES holds the key names, TEXTS the key texts
# as the trace writes them.
names=() texts=()
cycle=(1 2 3 4 5 6 7 8 9 q w e up down left right)
for ((i = 0; i < 999; i++)); do
    k=${cycle[i % ${#cycle[@]}]}
    names+=("$k")
    case $k in
    up) texts+=('\u0000H') ;; down) texts+=('\u0000P') ;;
    left) texts+=('\u0000K') ;; right) texts+=('\u0000M') ;;
    *) texts+=("$k") ;;
    esac
done
flood_pass=5
kept=15

# The keys of pass 5: the 999 above with an Escape at position $1 (1-based).
script_with_escape_at() {
    local at=$1 script="space" i
    for ((i = 1; i <= 1000; i++)); do
        if [ "$i" -eq "$at" ]; then
            script+=" $flood_pass:esc"
        else
            script+=" $flood_pass:${names[i - 1 - (i > at ? 1 : 0)]}"
        fi
    done
    echo "$script"
}

for demo in a b; do
    # Escape last: it falls out of the full buffer and the run goes on.
    "$record" $demo --clock 1000 --keys "$(script_with_escape_at 1000)" --passes 40 --check >"$work/last.jsonl" ||
        fail "$demo: the flood run exited $?"
    [ "$(wc -l <"$work/last.jsonl")" -eq 40 ] || fail "$demo: the flood ended the run early"
    grep -q '"ended":true' "$work/last.jsonl" && fail "$demo: an Escape beyond the buffer's 15 keys ended the run"
    for ((i = 0; i < kept; i++)); do
        line=$(sed -n "$((flood_pass + i + 1))p" "$work/last.jsonl")
        case $line in
        *"\"key\":\"${texts[i]}\""*) ;;
        *) fail "$demo: pass $((flood_pass + i)) should read key $((i + 1)) (${texts[i]}): $line" ;;
        esac
    done
    # Nothing is left once the 15 are read: demo_a reads no key, demo_b keeps
    # the 15th in effect.
    [ $demo = a ] && after='' || after=${texts[kept - 1]}
    sed -n "$((flood_pass + kept + 1)),\$p" "$work/last.jsonl" | grep -vF "\"key\":\"$after\"" | head -n 1 |
        grep . && fail "$demo: keys beyond the buffer's 15 were read"

    # Escape as the 15th key, the last the buffer keeps: the run ends on it.
    "$record" $demo --clock 1000 --keys "$(script_with_escape_at $kept)" --passes 40 --check >"$work/kept.jsonl" ||
        fail "$demo: the run with Escape kept exited $?"
    last=$(tail -n 1 "$work/kept.jsonl")
    case $last in
    "{\"pass\":$((flood_pass + kept - 1)),"*'"ended":true}') ;;
    *) fail "$demo: should end in pass $((flood_pass + kept - 1)) on the 15th key: $last" ;;
    esac
done

if [ $failures -eq 0 ]; then echo "demo_record key flood: all checks passed"; exit 0; fi
exit 1
