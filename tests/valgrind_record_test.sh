#!/usr/bin/env bash
# Valgrind's memcheck over a short demo_record run of each demo, writing
# pictures, a GIF and the trace: no memory errors and no memory definitely
# lost. Exits 77 when valgrind is missing.
set -u
record=${1:?usage: valgrind_record_test.sh path/to/demo_record}
if ! command -v valgrind >/dev/null 2>&1; then
    echo "SKIP: valgrind is not installed (apt-get install valgrind)"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
for demo in a b; do
    valgrind --tool=memcheck --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite \
        --show-leak-kinds=definite --log-file="$work/$demo.log" \
        "$record" $demo --clock 1000 --keys "space 2:6 3:4" --passes 5 --out "$work/$demo" --gif "$work/$demo.gif"
    status=$?
    summary=$(grep -E 'ERROR SUMMARY|definitely lost|All heap blocks' "$work/$demo.log" | sed 's/^==[0-9]*== *//' | tr '\n' ' ')
    if [ $status -eq 0 ]; then
        echo "demo_record $demo: $summary"
    else
        echo "FAIL: demo_record $demo under memcheck exited $status"
        cat "$work/$demo.log"
        failures=$((failures + 1))
    fi
done
[ $failures -eq 0 ] || exit 1
