#!/usr/bin/env bash
# What make run builds, on a machine without GoogleTest or Benchmark: the
# tree configures, and building a program makes that program and the font
# converter its build runs, and no test or benchmark program.
set -u
source_dir=${1:?usage: run_build_test.sh SOURCE_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake -S "$source_dir" -B "$work/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$work/configure.log" 2>&1 ||
    { fail "configuring without GoogleTest and Benchmark failed: $(tail -5 "$work/configure.log")"; exit 1; }
for demo in demo_a demo_b; do
    cmake --build "$work/build" -j4 --target $demo >"$work/build.log" 2>&1 || fail "building $demo failed: $(tail -5 "$work/build.log")"
done
built=$(cd "$work/build" && find . -type f -executable ! -path '*/CMakeFiles/*' | sort | tr '\n' ' ')
echo "built: $built"
[ "$built" = "./demo_a/demo_a ./demo_b/demo_b ./display/make_font_table " ] || fail "more than the programs were built: $built"
grep -qi 'gtest\|benchmark' "$work/build.log" && fail "the build mentions GoogleTest or Benchmark"

if [ $failures -eq 0 ]; then echo "make run builds the programs only: all checks passed"; exit 0; fi
exit 1
