#!/usr/bin/env bash
# The console woken by a node's write, on a board of 254 nodes, each figure against its floor in
# the same run (bench/process/wakepty.c runs MVMON on a pseudo-terminal and writes the records
# as a node does):
#  - a change on disk to the screen (REFRESH 5): the time from a node's write to the terminal
#    output holding the new caller name, p99, against 20 ms; the floor is a bare inotify
#    watcher seeing the same write; with --poll (the timer alone) for comparison;
#  - idle (REFRESH 1, nothing written): the console's processor time against the floor pass
#    (bench_floor_idle: open, each record's lock, pread, unlock, close, once a second) in the
#    same seconds, goal 0.3; with --poll for comparison;
#  - a storm (every node writing 10 times a second): the console's processor time against the
#    floor's cost of as many passes as the console may make (20 a second and the timer's).
# Usage: bench/rows/wake.sh [build-dir] [seconds]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${2:-20}
. "$(dirname "$0")/../lib/row.bash"
dir=$(mktemp -d)
floor=""
finish() {
  [ -n "$floor" ] && kill "$floor" 2>/dev/null
  rm -rf "$dir"
}
trap finish EXIT
cpu_ms() { awk '{ printf "%.3f", $1 / 1e6 }' "/proc/$1/schedstat"; }
console="$build/MVMON"

board "$dir/b" 254
sed -i 's/^REFRESH=.*/REFRESH=5\r/' "$dir/b/MVMON.CFG"
line=$("$build/wakepty" latency "$dir/b" 254 100 0 "Node List" -- "$console")
echo "change to screen: $line"
row "change on disk to the screen, p99, 254 nodes, REFRESH 5" "$(field p99_ms "$line")" 20 ms 1.0
row "  the same write seen by a bare inotify program, p99" "$(field floor_p99_ms "$line")" 20 ms -
line=$("$build/wakepty" latency "$dir/b" 254 6 0 "Node List" -- "$console" --poll)
echo "change to screen with --poll: $line"
row "change on disk to the screen, p50, --poll (the timer alone)" "$(field p50_ms "$line")" 20 ms -

sed -i 's/^REFRESH=.*/REFRESH=1\r/' "$dir/b/MVMON.CFG"
for switch in "" --poll; do
  "$build/bench_floor_idle" "$dir/b/NODEINFO.DAT" 255 &
  floor=$!
  sleep 0.2
  before=$(cpu_ms "$floor")
  line=$("$build/wakepty" idle "$dir/b" 254 "$seconds" 0 "Node List" -- "$console" $switch)
  spent=$(awk -v a="$(cpu_ms "$floor")" -v b="$before" 'BEGIN { print a - b }')
  kill "$floor" && floor=""
  echo "idle${switch:+ $switch}: $line; floor cpu_ms=$spent"
  row "idle at 254 nodes, REFRESH 1, processor time${switch:+ ($switch)}" "$(field cpu_ms "$line")" "$spent" ms \
    "$([ -z "$switch" ] && echo 0.3 || echo -)"
  [ -z "$switch" ] && floorPass=$(awk -v s="$spent" -v n="$seconds" 'BEGIN { print s / n }')
done

line=$("$build/wakepty" storm "$dir/b" 254 10 10 "Node List" -- "$console")
passes=$(awk 'BEGIN { print 10 * 21 }')
echo "storm: $line; floor pass ${floorPass} ms, $passes passes"
row "a storm, 254 nodes writing 10 a second, processor time" "$(field cpu_ms "$line")" \
  "$(awk -v p="$floorPass" -v n="$passes" 'BEGIN { print p * n }')" ms 1.3
