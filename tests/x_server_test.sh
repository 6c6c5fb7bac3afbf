#!/usr/bin/env bash
# Runs a test program ($1, with the rest as its arguments) against a private
# Xvfb: for tests of the window on X that drive the backend from inside.
demo=${1:?usage: x_server_test.sh TEST_PROGRAM [ARGUMENTS]}
source "$(dirname "$0")/window_lib.sh"
start_xvfb
shift
"$demo" "$@"
