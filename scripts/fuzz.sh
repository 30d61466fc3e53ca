#!/usr/bin/env bash
# Runs every libFuzzer program of a fuzz build (make fuzz) for SECONDS each, a few at once,
# starting from fuzz/corpus/<target>. What a run finds stays in BUILD/corpus/<target>, a
# crashing input in BUILD/artifacts/<target>-*, its output in BUILD/logs/<target>.log. Any
# crash, leak, time-out or sanitizer report fails it, with the end of that run's output.
# Usage: scripts/fuzz.sh BUILD SECONDS [RUNS_AT_ONCE]
set -euo pipefail
cd "$(dirname "$0")/.."
export build=$1 seconds=$2
at_once=${3:-4}
mkdir -p "$build/artifacts" "$build/logs"

run() {
  local program=$1 name
  name=$(basename "$program")
  mkdir -p "$build/corpus/$name"
  local seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  if "$program" -max_total_time="$seconds" -artifact_prefix="$build/artifacts/$name-" \
    "$build/corpus/$name" "${seeds[@]}" >"$build/logs/$name.log" 2>&1; then
    echo "$name: $(grep -E '^#[0-9]+' "$build/logs/$name.log" | tail -1)"
  else
    echo "$name FAILED:"
    tail -40 "$build/logs/$name.log"
    return 1
  fi
}
export -f run

programs=("$build"/fuzz_*)
[ -x "${programs[0]}" ] || { echo "no fuzz programs in $build"; exit 1; }
printf '%s\n' "${programs[@]}" | xargs -P "$at_once" -I{} bash -c 'run {}'
