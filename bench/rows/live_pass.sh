#!/usr/bin/env bash
# The refresh pass of the running console, timed from outside: MVMON on its terminal (tmux,
# 80x25) over a board of 16, 64 and 254 nodes with REFRESH 1 (the skip of unchanged passes
# off), beside the floor pass (bench_floor_idle: a bare open, each record's OFD lock, pread
# and unlock, close, once a second) in the same seconds. perf trace records both processes'
# openat and close (kernel timestamps; no other call is traced, so the pass itself is not
# slowed); a pass is from its open's entry to its close's end. Medians of each.
# Usage: bench/rows/live_pass.sh [build-dir] [seconds]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${2:-8}
. "$(dirname "$0")/../lib/row.bash"
dir=$(mktemp -d)
sock="mvmon-pass-$$"
t() { tmux -L "$sock" "$@"; }
floor=""
finish() {
  [ -n "$floor" ] && kill "$floor" 2>/dev/null
  t send-keys F10 2>/dev/null && sleep 1
  t kill-server 2>/dev/null || true
  rm -rf "$dir"
}
trap finish EXIT
if ! command -v perf >/dev/null || ! perf trace -e close -- true >/dev/null 2>&1; then
  echo "live pass: perf trace is not available here (Debian: linux-perf), rows left out"
  exit 0
fi

# Each process's passes in milliseconds, one a line: "<pid> <ms>".
passes() {  # trace file
  awk '$6 ~ /^openat\(/ { split($5, p, "/"); open[p[2] " " $NF] = $1 }
       $6 ~ /^close\(/ { split($5, p, "/"); fd = $7; sub(/\).*/, "", fd); sub(/<.*/, "", fd); key = p[2] " " fd
                         d = $3; if (key in open) { print p[2], $1 + d - open[key]; delete open[key] } }' "$1"
}

switch=$(poll_switch)
for nodes in 16 64 254; do
  board "$dir/$nodes" "$nodes"
  t new-session -d -x 80 -y 25 "cd '$dir/$nodes' && TERM=xterm-256color exec '$build/MVMON' $switch"
  for _ in $(seq 100); do t capture-pane -p | grep -q "Node List" && break; sleep 0.1; done
  pid=$(t list-panes -F '#{pane_pid}')
  "$build/bench_floor_idle" "$dir/$nodes/NODEINFO.DAT" $((nodes + 1)) &
  floor=$!
  sleep 1.5
  perf trace -e openat,close -p "$pid,$floor" -o "$dir/trace" -- sleep "$seconds" 2>/dev/null
  kill "$floor" && floor=""
  t send-keys F10
  for _ in $(seq 50); do [ -d "/proc/$pid" ] || break; sleep 0.1; done
  t kill-server 2>/dev/null || true
  passes "$dir/trace" >"$dir/passes"
  c=$(awk -v p="$pid" '$1 == p { print $2 }' "$dir/passes" | median)
  f=$(awk -v p="$pid" '$1 != p { print $2 }' "$dir/passes" | median)
  echo "live pass, $nodes nodes: $(awk -v p="$pid" '$1 == p' "$dir/passes" | wc -l) console passes, $(awk -v p="$pid" '$1 != p' "$dir/passes" | wc -l) floor passes"
  row "live pass in the running console, $nodes nodes${switch:+ ($switch)}" "$c" "$f" ms 1.2
done
