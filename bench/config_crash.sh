#!/usr/bin/env bash
# kill -9 at random moments of configuration saves and event rewrites, 1,000 times (or as
# many as the second argument says): after every kill MVMON.CFG and MVMON.CF1 must each be
# a whole file. Not part of `make test`, which runs the same check with a short count.
# Usage: bench/config_crash.sh [build-dir] [kills]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
MV_CRASH_KILLS=${2:-1000} "$build/test_crashsave" --gtest_brief=1 | grep -E 'kills:|FAILED|PASSED'
