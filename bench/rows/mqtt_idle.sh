#!/usr/bin/env bash
# MVMON --mqtt left alone, against the console without it, in the same seconds: both on
# their terminal (tmux, 80x25), each over a 254-node board of its own with REFRESH 1 and
# nothing changing, the link connected to a Mosquitto broker on loopback. Processor time
# over the idle seconds, and the resident memory once both have settled.
# Usage: bench/rows/mqtt_idle.sh [build-dir] [seconds]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${2:-20}
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/lib/row.bash"
. "$here/../tests/scripts/lib/mosquitto.bash"
dir=$(mktemp -d)
sock="mvmon-mqtt-idle-$$"
t() { tmux -L "$sock" "$@"; }
finish() {
  for w in plain linked; do t send-keys -t "$w" F10 2>/dev/null || true; done
  sleep 1
  t kill-server 2>/dev/null || true
  stop_broker
  rm -rf "$dir"
}
trap finish EXIT
if ! broker_program >/dev/null; then
  echo "mqtt idle: no mosquitto here (Debian: mosquitto), rows left out"
  exit 0
fi
mkdir "$dir/broker"
start_broker "$dir/broker"

board "$dir/plain" 254
board "$dir/linked" 254
t new-session -d -s plain -x 80 -y 25 "cd '$dir/plain' && TERM=xterm-256color exec '$build/MVMON'"
t new-session -d -s linked -x 80 -y 25 \
  "cd '$dir/linked' && TERM=xterm-256color exec '$build/MVMON' --mqtt mqtt://127.0.0.1:$broker_port --mqtt-prefix bench/idle"
for w in plain linked; do
  for _ in $(seq 100); do t capture-pane -p -t "$w" | grep -q "Node List" && break; sleep 0.1; done
done
plain=$(t list-panes -t plain -F '#{pane_pid}')
linked=$(t list-panes -t linked -F '#{pane_pid}')
for p in "$plain" "$linked"; do
  [ "$(readlink "/proc/$p/exe")" = "$(readlink -f "$build/MVMON")" ] || { echo "mqtt idle: a console did not start"; exit 1; }
done
sleep 5  # the first passes, the connect and the whole retained state sent
cpu() { awk '{print $1}' "/proc/$1/schedstat"; }
rss() { awk '/^VmRSS/ {print $2 / 1024}' "/proc/$1/status"; }
p0=$(cpu "$plain") l0=$(cpu "$linked")
sleep "$seconds"
p1=$(cpu "$plain") l1=$(cpu "$linked")
grep -q "MQTT: connected" "$dir/linked/MVMON.LOG" || echo "mqtt idle: the link never connected"
row "--mqtt idle cpu over ${seconds} s, 254 nodes, REFRESH 1" "$(awk -v a="$l0" -v b="$l1" 'BEGIN {print (b - a) / 1e6}')" \
  "$(awk -v a="$p0" -v b="$p1" 'BEGIN {print (b - a) / 1e6}')" "ms cpu" 1.1
row "--mqtt resident memory after load, 254 nodes" "$(rss "$linked")" "$(rss "$plain")" MB -
