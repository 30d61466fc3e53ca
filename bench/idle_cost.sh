#!/usr/bin/env bash
# Idle cost of the console: MVMON in tmux (80x25) over a 254-node BBS with REFRESH 1, left
# alone for a while. Reports the CPU time it used and the bytes it sent to the terminal per
# idle second, against the bytes of its first full screen measured in the same run.
# Usage: bench/idle_cost.sh [build-dir] [seconds]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${2:-60}
dir=$(mktemp -d)
sock="mvmon-idle-$$"
t() { tmux -L "$sock" "$@"; }
trap 't kill-server 2>/dev/null || true; rm -rf "$dir"' EXIT

"$build/bbs-sim" init "$dir" --nodes 254 >/dev/null
sed -i -e 's/^REFRESH=.*/REFRESH=1/' -e 's/^SAVER=.*/SAVER=30000/' "$dir/MVMON.CFG"
grep -q '^REFRESH=' "$dir/MVMON.CFG" || printf 'REFRESH=1\r\n' >>"$dir/MVMON.CFG"
grep -q '^SAVER=' "$dir/MVMON.CFG" || printf 'SAVER=30000\r\n' >>"$dir/MVMON.CFG"

t new-session -d -x 80 -y 25 "cd '$dir' && exec '$build/MVMON'"
t pipe-pane -o "cat >'$dir/out'"
sleep 10  # start-up screen, first refreshes (on a busy machine the first writes take a while)
pid=$(pgrep -n -f "$build/MVMON" || true)
[ -n "$pid" ] || { echo "MVMON did not start"; exit 1; }
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Every wait that ends is a context switch: the voluntary ones are the wake-ups.
wakes() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$1/status"; }
first=$(stat -c %s "$dir/out")
cpu0=$(ticks "$pid"); w0=$(wakes "$pid"); out0=$first; t0=$(date +%s.%N)
sleep "$seconds"
cpu1=$(ticks "$pid"); w1=$(wakes "$pid"); out1=$(stat -c %s "$dir/out"); t1=$(date +%s.%N)
hz=$(getconf CLK_TCK)
awk -v c0="$cpu0" -v c1="$cpu1" -v hz="$hz" -v t0="$t0" -v t1="$t1" -v o0="$out0" -v o1="$out1" -v f="$first" -v w0="$w0" -v w1="$w1" 'BEGIN {
  wall = t1 - t0; cpu = (c1 - c0) / hz; bps = (o1 - o0) / wall
  printf "idle %.0f s, 254 nodes, REFRESH 1\n", wall
  printf "cpu: %.2f s = %.3f%% of one core (goal < 1%%)\n", cpu, 100 * cpu / wall
  printf "wake-ups: %.2f per idle second (goal 1)\n", (w1 - w0) / wall
  printf "terminal: %.0f bytes/s idle; start-up screens %d bytes; ratio idle second / start-up = %.4f\n", bps, f, bps / f
}'
