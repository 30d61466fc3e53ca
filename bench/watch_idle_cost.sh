#!/usr/bin/env bash
# Idle cost of MVMON --watch against the console's, in the same run: both over one 254-node
# BBS with REFRESH 1 (the console in tmux at 80x25, the watcher with its output to a file),
# left alone for a while. Reports the CPU time of each and the ratio watch / console.
# Usage: bench/watch_idle_cost.sh [build-dir] [seconds]
set -euo pipefail
. "$(dirname "$0")/lib/idle.bash"
build=$(cd "${1:-build}" && pwd)
seconds=${2:-60}
dir=$(mktemp -d)
sock="mvmon-watch-idle-$$"
t() { tmux -L "$sock" "$@"; }
watch="" console=""
finish() {
  [ -n "$watch" ] && kill "$watch" 2>/dev/null
  [ -n "$console" ] && end_console "$console"
  t kill-server 2>/dev/null || true
  rm -rf "$dir"
}
trap finish EXIT

idle_board "$dir"

t new-session -d -x 80 -y 25 "cd '$dir' && exec '$build/MVMON'"
(cd "$dir" && exec "$build/MVMON" --watch --json >"$dir/watch.out" 2>&1) &
watch=$!
sleep 5  # start-up screen, first refreshes
console=$(t display -p '#{pane_pid}')  # the pane's shell exec'd the console
[ "$(cat /proc/"$console"/comm 2>/dev/null)" = MVMON ] || { echo "the console did not start"; exit 1; }
[ -n "$console" ] || { echo "the console did not start"; exit 1; }
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
c0=$(ticks "$console"); w0=$(ticks "$watch"); t0=$(date +%s.%N)
sleep "$seconds"
c1=$(ticks "$console"); w1=$(ticks "$watch"); t1=$(date +%s.%N)
hz=$(getconf CLK_TCK)
awk -v c0="$c0" -v c1="$c1" -v w0="$w0" -v w1="$w1" -v hz="$hz" -v t0="$t0" -v t1="$t1" 'BEGIN {
  wall = t1 - t0; c = (c1 - c0) / hz; w = (w1 - w0) / hz
  printf "idle %.0f s, 254 nodes, REFRESH 1\n", wall
  printf "console: %.2f s cpu = %.3f%% of one core\n", c, 100 * c / wall
  printf "watch:   %.2f s cpu = %.3f%% of one core\n", w, 100 * w / wall
  if (c > 0) printf "ratio watch / console = %.2f (goal <= 1)\n", w / c
}'
