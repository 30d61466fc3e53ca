#!/usr/bin/env bash
# What `make bench` runs. Every row group of bench/rows times the real programs against a floor
# measured in the same run (a small C program of bench/process doing only the system calls the
# job needs); then the idle-cost scripts, then the in-process programs (Google Benchmark, for
# profiling the code without process start, terminal or exit). Ends with the table of every row
# (also written to BUILD/bench-table.md) and exits 1 when a row is over its goal or a script or
# program fails.
# Usage: bench/run.sh [build-dir]
set -uo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
rows="$build/bench-rows.txt"
: >"$rows"
status=0
for script in "$here"/rows/*.sh; do
  echo "== $(basename "$script" .sh)"
  bash "$script" "$build" | tee -a "$rows" || status=1
done
for script in idle_cost watch_idle_cost serve_idle_cost; do
  echo "== $script"
  bash "$here/$script.sh" "$build" 60 || status=1
done
echo "== in-process programs (for profiling)"
for program in "$build"/bench_*; do
  [ -x "$program" ] && { "$program" --benchmark_color=false || status=1; }
done
{
  echo "| row | measured | floor | unit | ratio | goal | |"
  echo "|---|---|---|---|---|---|---|"
  grep '^ROW|' "$rows" | sed -e 's/^ROW//' -e 's/$/|/'
} >"$build/bench-table.md"
echo "== the rows ($build/bench-table.md)"
cat "$build/bench-table.md"
grep -q '^ROW|.*|OVER$' "$rows" && status=1
exit $status
