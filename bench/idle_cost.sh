#!/usr/bin/env bash
# Idle cost of the console: MVMON in tmux (80x25) over a 254-node BBS with REFRESH 1, left
# alone for a while, beside the floor (bench_floor_idle: the bare pass once a second over
# the same file) in the same seconds. Reports CPU time and wake-ups of both and their
# ratios, and the bytes sent to the terminal per idle second against the first full screen.
# Exits non-zero when the CPU ratio is over 1.3 or the console wakes more than once a second.
# Usage: bench/idle_cost.sh [build-dir] [seconds]
set -euo pipefail
. "$(dirname "$0")/lib/idle.bash"
build=$(cd "${1:-build}" && pwd)
seconds=${2:-60}
dir=$(mktemp -d)
sock="mvmon-idle-$$"
t() { tmux -L "$sock" "$@"; }
pid="" floor=""
finish() {
  [ -n "$floor" ] && kill "$floor" 2>/dev/null
  [ -n "$pid" ] && end_console "$pid"
  t kill-server 2>/dev/null || true
  rm -rf "$dir"
}
trap finish EXIT

idle_board "$dir"

t new-session -d -x 80 -y 25 "cd '$dir' && exec '$build/MVMON'"
t pipe-pane -o "cat >'$dir/out'"
pid=$(t list-panes -F '#{pane_pid}')
"$build/bench_floor_idle" "$dir/NODEINFO.DAT" 255 &
floor=$!
sleep 10  # start-up screen, first refreshes (on a busy machine the first writes take a while)
[ -d "/proc/$pid" ] || { echo "MVMON did not start"; exit 1; }
# Time on a CPU in nanoseconds, and the waits that ended (the wake-ups).
cpu() { awk '{print $1}' "/proc/$1/schedstat"; }
wakes() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$1/status"; }
first=$(stat -c %s "$dir/out")
c0=$(cpu "$pid"); w0=$(wakes "$pid"); f0=$(cpu "$floor"); g0=$(wakes "$floor"); out0=$first; t0=$(date +%s.%N)
sleep "$seconds"
c1=$(cpu "$pid"); w1=$(wakes "$pid"); f1=$(cpu "$floor"); g1=$(wakes "$floor"); out1=$(stat -c %s "$dir/out")
t1=$(date +%s.%N)
awk -v c0="$c0" -v c1="$c1" -v f0="$f0" -v f1="$f1" -v w0="$w0" -v w1="$w1" -v g0="$g0" -v g1="$g1" \
  -v t0="$t0" -v t1="$t1" -v o0="$out0" -v o1="$out1" -v f="$first" 'BEGIN {
  wall = t1 - t0; cpu = (c1 - c0) / 1e9; fcpu = (f1 - f0) / 1e9; bps = (o1 - o0) / wall
  wakes = (w1 - w0) / wall; fwakes = (g1 - g0) / wall
  printf "idle %.0f s, 254 nodes, REFRESH 1\n", wall
  printf "idle cpu: console %.3f%% of one core, floor pass once a second %.3f%%; ratio %.2f (goal 1.30)\n", 100 * cpu / wall, 100 * fcpu / wall, cpu / fcpu
  printf "wake-ups per idle second: console %.2f, floor %.2f (goal 1)\n", wakes, fwakes
  printf "terminal: %.0f bytes/s idle; start-up screens %d bytes; ratio idle second / start-up = %.4f\n", bps, f, bps / f
  exit (cpu / fcpu > 1.3 || wakes > 1.05) ? 1 : 0
}'
