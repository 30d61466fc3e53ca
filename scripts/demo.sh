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
# How to try the reader modes and the alarm command on this BBS, from a second terminal.
try_it() {
  cat <<EOT

While the demo runs, try from a second terminal (see man -l man/MVMON.1):
  cd '$dir' && '$build/MVMON' --status
  cd '$dir' && '$build/MVMON' --watch --json
  cd '$dir' && '$build/MVMON' --watch --alarm-command 'echo "\$MVMON_ALARM node \$MVMON_NODE: \$MVMON_TEXT" >>/tmp/mvmon-alarms.txt'
then: tail -f /tmp/mvmon-alarms.txt (the same --alarm-command works on the console itself).
  cd '$dir' && '$build/MVMON' --serve 8080    and open http://127.0.0.1:8080/ in a browser
  cd '$dir' && '$build/MVMON' --watch --mqtt mqtt://localhost --mqtt-auth ~/.mvmon-mqtt
with a local Mosquitto broker (man -l man/MVMON.1, EXAMPLES), then mosquitto_sub -v -t 'mvmon/#' as it shows.
EOT
}
try_it  # the console's screen goes away when it ends, and this shows again
"$build/bbs-sim" run "$dir" --nodes "$nodes" --quiet >"$dir/bbs-sim.out" 2>&1 &
sim=$!
trap 'kill $sim 2>/dev/null; wait $sim 2>/dev/null || true' EXIT
sleep 1
cd "$dir"
"$build/MVMON"
