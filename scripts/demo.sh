#!/usr/bin/env bash
# make demo: a demo BBS in a scratch directory, simulated nodes, and the console in this terminal.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
dir=${2:-$HOME/.cache/mvmon-demo}
nodes=${DEMO_NODES:-24}

if [ ! -f "$dir/NODEINFO.DAT" ]; then
  mkdir -p "$dir"
  "$build/bbs-sim" init "$dir" --nodes "$nodes"
fi
echo "Demo BBS in $dir ($nodes nodes). F10 leaves the console and stops the nodes."
"$build/bbs-sim" run "$dir" --nodes "$nodes" --quiet >"$dir/bbs-sim.out" 2>&1 &
sim=$!
trap 'kill $sim 2>/dev/null; wait $sim 2>/dev/null || true' EXIT
sleep 1
cd "$dir"
"$build/MVMON"
