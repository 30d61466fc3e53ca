#!/usr/bin/env bash
# The console as a sysop starts and ends it, on a pseudo-terminal (benchpty), at 16 and 254
# nodes: from the exec to the last byte of its first frame, and from F10 on the node list to
# the process's end. The floor (floor_console) reads the files a console must read before its
# first frame (MVMON.CFG, MAKEMORV.DAT, SECLEVEL.DAT, NODEINFO.DAT, MVMON.SLB), writes one
# frame, and at a key writes each node's record under its lock and syncs once. Runs alternate.
# Usage: bench/rows/console_start.sh [build-dir] [runs]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-11}
. "$(dirname "$0")/../lib/row.bash"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

pty() { "$build/benchpty" --wait "Node List" --splash-key ' ' --key '\e[21~' -- "$@"; }
for nodes in 16 254; do
  board "$dir/$nodes" "$nodes"
  : >"$dir/console" && : >"$dir/floor"
  for _ in $(seq "$runs"); do
    (cd "$dir/$nodes" && pty "$build/MVMON") >>"$dir/console"
    (cd "$dir/$nodes" && pty "$build/floor_console" "$build/MVMON.SLB" "$nodes") >>"$dir/floor"
  done
  for what in first_frame_ms key_to_exit_ms; do
    c=$(while read -r line; do field "$what" "$line"; done <"$dir/console" | median)
    f=$(while read -r line; do field "$what" "$line"; done <"$dir/floor" | median)
    if [ "$what" = first_frame_ms ]; then
      row "exec to first frame, $nodes nodes" "$c" "$f" ms 2
    else
      row "F10 to the process's end, $nodes nodes" "$c" "$f" ms 1.5
    fi
  done
done
