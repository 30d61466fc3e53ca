#!/usr/bin/env bash
# While bbs-sim runs and the console watches, the sysop copies NODEINFO.DAT away, empties
# it, removes it and copies it back. Every node follows the name to the new file, so a
# `MVMON /D` afterwards brings the system down and ends; each node said each trouble once.
set -euo pipefail
. "$(dirname "$0")/lib/tmux.bash"
tmux_test "$1" sim-moved MVMON bbs-sim
sim=""
on_exit() { [ -n "$sim" ] && kill "$sim" 2>/dev/null && wait "$sim" 2>/dev/null; }

nodes=4
"$build/bbs-sim" init "$dir" --nodes $nodes --seed 6 >/dev/null
# No events: the nightly DOWN (04:00) would bring the board down in the middle of the test.
sed -i -e 's/^REFRESH=.*/REFRESH=1\r/' -e '/^EVENT=/d' "$dir/MVMON.CFG"
"$build/bbs-sim" run "$dir" --seed 6 --speed 20 >"$dir/sim.out" 2>&1 &
sim=$!
t new-session -d -x 80 -y 25 "cd '$dir' && TERM=xterm-256color '$build/MVMON'; sleep 60"
wait_for "│LOGG│" 30 || fail "no caller logged on"

cp "$dir/NODEINFO.DAT" "$dir/x"
: >"$dir/NODEINFO.DAT"
sleep 2
rm "$dir/NODEINFO.DAT"
sleep 2
cp "$dir/x" "$dir/NODEINFO.DAT"
sleep 1
# The same pane runs the bring-down: a server killed and started again at once can race.
t respawn-pane -k "cd '$dir' && TERM=xterm-256color '$build/MVMON' /D; echo \$? >'$dir/down.rc'; sleep 60"
for _ in $(seq 1 600); do [ -f "$dir/down.rc" ] && break; sleep 0.1; done
[ -f "$dir/down.rc" ] || { tail -20 "$dir/sim.out"; fail "MVMON /D did not end within 60 s"; }
[ "$(cat "$dir/down.rc")" = 0 ] || fail "MVMON /D ended with $(cat "$dir/down.rc")"

for n in $(seq 1 $nodes); do
  said=$(grep -c "^bbs-sim: node $n: NODEINFO.DAT record $((n + 1)) not updated" "$dir/sim.out" || true)
  again=$(grep -c "^bbs-sim: node $n: NODEINFO.DAT written again" "$dir/sim.out" || true)
  [ "$said" -le 2 ] || { grep "node $n:" "$dir/sim.out" | head; fail "node $n said its trouble $said times"; }
  [ "$again" -le "$said" ] && { [ "$said" -eq 0 ] || [ "$again" -ge 1 ]; } ||
    fail "node $n: $again recoveries for $said failures"
done
echo "nodes follow a replaced NODEINFO.DAT: ok"
