#!/usr/bin/env bash
# MVMON --status --json as a script runs it, its output on a pipe read to the end, from the
# exec to waitpid, at 254 nodes; the floor (floor_status) reads every record under its lock
# and writes the JSON text of their fields. Runs alternate.
# Usage: bench/rows/status_json.sh [build-dir] [runs]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-21}
. "$(dirname "$0")/../lib/row.bash"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

board "$dir/bbs" 254
: >"$dir/status" && : >"$dir/floor"
for _ in $(seq "$runs"); do
  (cd "$dir/bbs" && "$build/benchpty" --pipe -- "$build/MVMON" --status --json) >>"$dir/status"
  (cd "$dir/bbs" && "$build/benchpty" --pipe -- "$build/floor_status" NODEINFO.DAT 254) >>"$dir/floor"
done
s=$(while read -r line; do field total_ms "$line"; done <"$dir/status" | median)
f=$(while read -r line; do field total_ms "$line"; done <"$dir/floor" | median)
echo "bytes: --status --json $(field bytes "$(head -1 "$dir/status")"), floor $(field bytes "$(head -1 "$dir/floor")")"
row "--status --json, exec to waitpid, 254 nodes" "$s" "$f" ms 2
