#!/usr/bin/env bash
# End to end with live simulated nodes: a caller on line, "Down This node NOW!" gets the
# caller off, the node's loader holds it, the list shows DOWN; "Bring This Node Back up"
# lets the loader go and the node comes back " UP ".
set -euo pipefail
. "$(dirname "$0")/lib/tmux.bash"
tmux_test "$1" mvmon-e2e bbs-sim
command -v pgrep >/dev/null || { echo "pgrep missing (procps): skipped"; exit 77; }
sim=""
on_exit() { [ -n "$sim" ] && kill "$sim" 2>/dev/null && wait "$sim" 2>/dev/null; }

"$build/bbs-sim" init "$dir" --nodes 6 >/dev/null
# No events: the nightly DOWN (04:00) would bring the board down in the middle of the test.
sed -i -e 's/^REFRESH=.*/REFRESH=1/' -e '/^EVENT=/d' "$dir/MVMON.CFG"
"$build/bbs-sim" run "$dir" --nodes 6 --seed 7 --speed 20 --quiet >"$dir/sim.out" 2>&1 &
sim=$!
t new-session -d -x 80 -y 25 "cd '$dir' && TERM=xterm-256color '$build/MVMON'; sleep 60"

fail() { echo "FAIL: $*"; screen; cat "$dir/sim.out" | tail -20; exit 1; }
row_of_caller() { screen | sed -n 6,11p | grep -n "│LOGG│" | head -1 | cut -d: -f1 || true; }
status_of() { screen | sed -n "$(( $1 + 5 ))p" | awk -F'│' '{print $3}' || true; }

k=""
for _ in $(seq 1 300); do k=$(row_of_caller); [ -n "$k" ] && break; sleep 0.1; done
[ -n "$k" ] || fail "no caller logged on within 30 s"
node=$k
for _ in $(seq 2 "$node"); do t send-keys Down; sleep 0.1; done
t send-keys F6; sleep 0.5
t send-keys Down; sleep 0.2; t send-keys Enter

for _ in $(seq 1 300); do [ "$(status_of "$node")" = "DOWN" ] && break; sleep 0.1; done
[ "$(status_of "$node")" = "DOWN" ] || fail "node $node not DOWN"
[ -f "$dir/MVMDN.$node" ] || fail "no down-request file"
sleep 2
[ "$(status_of "$node")" = "DOWN" ] || fail "node $node did not stay down"
held=""
for _ in $(seq 1 100); do pgrep -f "MVFRONT $node\$" >/dev/null && held=1 && break; sleep 0.1; done
[ -n "$held" ] || fail "no loader holds node $node"

t send-keys F6; sleep 0.5
for _ in 1 2 3 4 5 6; do t send-keys Down; sleep 0.1; done
t send-keys Enter
# Back up means any status but DOWN: a fast simulated caller may log on (or page) at once.
up() { local s; s=$(status_of "$node"); [ -n "$s" ] && [ "$s" != "DOWN" ]; }
for _ in $(seq 1 300); do up && break; sleep 0.1; done
up || fail "node $node not back up"
[ ! -f "$dir/MVMDN.$node" ] || fail "down-request file left"
echo "node control end to end: ok (node $node)"
