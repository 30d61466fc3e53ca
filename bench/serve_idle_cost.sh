#!/usr/bin/env bash
# Idle cost of MVMON --serve against --watch, in the same run: both over one 254-node BBS
# with REFRESH 1, the server with one event client connected (curl reading /events), left
# alone for a while. Reports the CPU time of each and the ratio serve / watch.
# Usage: bench/serve_idle_cost.sh [build-dir] [seconds]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${2:-60}
for tool in curl python3; do
  command -v "$tool" >/dev/null || { echo "serve_idle_cost: $tool missing (scripts/deps.sh installs it): skipped"; exit 0; }
done
dir=$(mktemp -d)
watch="" serve="" reader=""
finish() {
  for p in $reader $serve $watch; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$dir"
}
trap finish EXIT

"$build/bbs-sim" init "$dir" --nodes 254 >/dev/null
sed -i -e 's/^REFRESH=.*/REFRESH=1/' "$dir/MVMON.CFG"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

(cd "$dir" && exec "$build/MVMON" --watch --json >"$dir/watch.out" 2>&1) &
watch=$!
(cd "$dir" && exec "$build/MVMON" --serve "$port" >/dev/null 2>"$dir/serve.err") &
serve=$!
for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$port/status.json" && break; sleep 0.1; done
curl -s -N "http://127.0.0.1:$port/events" >"$dir/events.out" &
reader=$!
sleep 3
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
s0=$(ticks "$serve"); w0=$(ticks "$watch"); b0=$(stat -c %s "$dir/events.out"); t0=$(date +%s.%N)
sleep "$seconds"
s1=$(ticks "$serve"); w1=$(ticks "$watch"); b1=$(stat -c %s "$dir/events.out"); t1=$(date +%s.%N)
hz=$(getconf CLK_TCK)
awk -v s0="$s0" -v s1="$s1" -v w0="$w0" -v w1="$w1" -v hz="$hz" -v t0="$t0" -v t1="$t1" -v b="$((b1 - b0))" 'BEGIN {
  wall = t1 - t0; s = (s1 - s0) / hz; w = (w1 - w0) / hz
  printf "idle %.0f s, 254 nodes, REFRESH 1, one event client (%.0f bytes/s of events)\n", wall, b / wall
  printf "watch: %.2f s cpu = %.3f%% of one core\n", w, 100 * w / wall
  printf "serve: %.2f s cpu = %.3f%% of one core\n", s, 100 * s / wall
  if (w > 0) printf "ratio serve / watch = %.2f\n", s / w
}'
