#!/usr/bin/env bash
# With --mqtt the console still opens NODEINFO.DAT once a refresh: the link publishes what
# the pass read. Two runs of the same length under strace, REFRESH=1, one with the link to a
# real broker and one without, count the opens of the file.
set -euo pipefail
here=$(dirname "$0")
. "$here/lib/tmux.bash"
. "$here/lib/mosquitto.bash"
tmux_test "${1:-build}" mvmon-mqtt-read MVMON bbs-sim
command -v strace >/dev/null || { echo "strace missing"; exit 77; }
command -v mosquitto_sub >/dev/null || { echo "mosquitto-clients missing"; exit 77; }
broker_program >/dev/null || { echo "mosquitto missing"; exit 77; }
strace -f -o /dev/null true 2>/dev/null || { echo "strace cannot trace here"; exit 77; }
on_exit() { stop_broker; }

mkdir "$dir/broker" "$dir/bbs"
start_broker "$dir/broker"
"$build/bbs-sim" init "$dir/bbs" --nodes 8 >/dev/null
sed -i '/^EVENT=/d' "$dir/bbs/MVMON.CFG"  # its sample events (a DOWN at 04:00) would act during the test
sed -i 's/^REFRESH=.*/REFRESH=1\r/' "$dir/bbs/MVMON.CFG"

t new-session -d -x 80 -y 25 "env -i HOME='$dir' HISTFILE=/dev/null PATH='$PATH' LANG=C.UTF-8 TERM=xterm-256color PS1='$ ' bash --norc --noprofile -i"
sleep 0.3
t send-keys "cd '$dir/bbs'" Enter

# The opens of NODEINFO.DAT in six seconds of the node list, from the start to the end.
opens() {  # trace file, then MVMON's options
  local trace=$1; shift
  t send-keys "strace -f -e trace=open,openat -o '$trace' '$build/MVMON' $* ; echo END" Enter
  wait_for "Node List" 20 >/dev/null || fail "no node list"
  sleep 6
  t send-keys F10
  wait_for "END" 20 >/dev/null || fail "the console did not end"
  t send-keys clear Enter
  grep -c 'NODEINFO\.DAT' "$trace" || true
}

plain=$(opens "$dir/plain.trace")
mosquitto_sub -h 127.0.0.1 -p "$broker_port" -t 'mvmon/r/node/8' -C 1 -W 30 >"$dir/node8" &
subpid=$!
linked=$(opens "$dir/linked.trace" --mqtt "mqtt://127.0.0.1:$broker_port" --mqtt-prefix mvmon/r)
wait "$subpid" || fail "the link published no node/8"
grep -q '^{"node":8,"state":"ok"' "$dir/node8" || fail "node/8: $(cat "$dir/node8")"
echo "opens of NODEINFO.DAT: $plain without the link, $linked with it"
[ "$plain" -ge 5 ] || fail "too few refreshes traced: $plain"
# The same passes either way, give or take one at each end.
[ "$linked" -le $(( plain + 2 )) ] || fail "the link reads NODEINFO.DAT again: $linked opens against $plain"
echo "ok"
