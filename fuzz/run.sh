#!/usr/bin/env bash
# Runs each fuzz target for SECONDS, starting from the committed seeds and the
# corpus earlier runs grew in the build folder. A crash stops the run with the
# input saved in BUILD/artifacts; copy it into fuzz/regressions/TARGET/ with a
# name that says what it found, and the replay tests keep it.
set -u
build=${1:?usage: run.sh BUILD_DIR SECONDS}
seconds=${2:?usage: run.sh BUILD_DIR SECONDS}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$build/artifacts"
failed=0
for target in read_data key_script record_options; do
    corpus="$build/corpus/$target"
    mkdir -p "$corpus"
    seeds=("$here/corpus/$target")
    [ -d "$here/regressions/$target" ] && seeds+=("$here/regressions/$target")
    log="$build/$target.log"
    echo "fuzzing $target for $seconds s"
    # New inputs go into the first folder, the build's; the committed seeds
    # are only read.
    "$build/${target}_fuzz" -max_total_time="$seconds" -print_final_stats=1 -max_len=4096 \
        -artifact_prefix="$build/artifacts/$target-" "$corpus" "${seeds[@]}" >"$log" 2>&1
    status=$?
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
    units=$(find "$corpus" -type f | wc -l)
    if [ $status -eq 0 ]; then
        echo "  $target: ${runs:-?} executions, $units inputs in $corpus, no faults"
    else
        failed=1
        echo "  $target: FAULT (status $status); the input is in $build/artifacts/, the log in $log:"
        grep -E 'ERROR|check failed|SUMMARY|Test unit written' "$log" | head -n 5 | sed 's/^/    /'
    fi
done
exit $failed
