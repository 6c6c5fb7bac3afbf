#!/usr/bin/env bash
# Long headless runs (make soak): PASSES passes of each demo without
# pictures, steered every 100 passes, with every pass's invariants checked
# (--check). The peak memory must be that of a 1,000-pass run with the same
# keys: any allocation kept per pass would add megabytes.
set -u
record=${1:?usage: soak_record.sh path/to/demo_record PASSES}
passes=${2:?usage: soak_record.sh path/to/demo_record PASSES}
if ! [ -x /usr/bin/time ]; then
    echo "soak_record: /usr/bin/time is needed (apt-get install time)"
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The first 1,000 passes steer each sprite to all four of its bounds, so the
# short run touches everything the long one does; then a key every 100
# passes (one argument may hold 128 kB): every direction, held runs, keys
# that do nothing.
script="space"
pass=1
for run in 4:200 8:110 6:390 2:230 5:1 x:1 up:1 left:1; do
    for ((i = 0; i < ${run#*:}; i++)); do script+=" $((pass++)):${run%:*}"; done
done
cycle=(4 8 6 2 7 9 3 1 5 x up left 6 6 6 6 4 4 4 4 2 2 2 8 8 8)
for ((i = 10; i * 100 < passes && i < 12000; i++)); do script+=" $((i * 100)):${cycle[i % ${#cycle[@]}]}"; done

# Runs demo $1 for $2 passes; sets peak (kB) and seconds.
run() {
    /usr/bin/time -f '%M %e' -o "$work/time" "$record" "$1" --clock 1000 --keys "$script" --passes "$2" --check \
        >/dev/null 2>"$work/err"
    local status=$?
    if [ $status -ne 0 ]; then
        echo "FAIL: demo_record $1 --passes $2 exited $status: $(cat "$work/err")"
        return 1
    fi
    read -r peak seconds <"$work/time"
}

failures=0
for demo in a b; do
    run $demo 1000 || { failures=$((failures + 1)); continue; }
    small=$peak
    run $demo "$passes" || { failures=$((failures + 1)); continue; }
    echo "demo_record $demo: $passes passes in $seconds s, invariants held every pass;" \
        "peak memory $peak kB ($small kB for 1,000 passes)"
    if [ "$peak" -gt $((small + 512)) ]; then
        echo "FAIL: demo_record $demo grew by $((peak - small)) kB over $passes passes"
        failures=$((failures + 1))
    fi
done
[ $failures -eq 0 ] || exit 1
