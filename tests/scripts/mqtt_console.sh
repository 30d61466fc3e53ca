#!/usr/bin/env bash
# The console's MQTT link in a real terminal against a real broker: --mqtt-control without
# authentication (or with --watch) refuses to start; the console publishes online and the
# nodes; the password shows nowhere (screen, log, --help); kill -9 of the console makes the
# broker publish offline through the last will; a clean end (F10) publishes offline itself;
# --watch publishes too.
set -euo pipefail
here=$(dirname "$0")
. "$here/lib/cleanup.sh"
. "$here/lib/tmux.bash"
. "$here/lib/mosquitto.bash"
build=$(cd "${1:-build}" && pwd)
command -v tmux >/dev/null || { echo "tmux missing: skipped"; exit 77; }
command -v pgrep >/dev/null || { echo "pgrep missing (procps): skipped"; exit 77; }
command -v mosquitto_sub >/dev/null || { echo "mosquitto-clients missing"; exit 77; }
broker_program >/dev/null || { echo "mosquitto missing"; exit 77; }

dir=$(mktemp -d)
work=$(mktemp -d)
sock="mvmon-mqtt-$$"
subpid=""
cleanup() {
  t kill-server 2>/dev/null || true
  [ -n "$subpid" ] && kill "$subpid" 2>/dev/null || true
  stop_broker
  sleep 0.2
  remove_tree "$dir" "$work"
}
trap cleanup EXIT

password="pw-$$-not-to-be-seen"
start_broker "$work" sysop "$password"
url="mqtt://127.0.0.1:$broker_port"
"$build/bbs-sim" init "$dir" --nodes 3 >/dev/null
sed -i '/^EVENT=/d' "$dir/MVMON.CFG"  # its sample events (a DOWN at 04:00) would act during the test
sed -i 's/^REFRESH=.*/REFRESH=1\r/' "$dir/MVMON.CFG"
printf 'sysop:%s\n' "$password" >"$work/auth"
chmod 600 "$work/auth"

# Refused at start, before the terminal is touched.
refused() {  # expected message piece, then the arguments
  local want=$1 rc=0; shift
  (cd "$dir" && "$build/MVMON" "$@" >"$work/out" 2>"$work/err") || rc=$?
  [ "$rc" -eq 2 ] || { echo "FAIL: $* ended with $rc"; cat "$work/err"; exit 1; }
  grep -qF -- "$want" "$work/err" || { echo "FAIL: $*: $(cat "$work/err")"; exit 1; }
  ! grep -qF "$password" "$work/err" "$work/out" || { echo "FAIL: the password was printed"; exit 1; }
}
refused "needs an authenticated connection" --mqtt "$url" --mqtt-control
refused "--watch is a reader" --watch --mqtt "$url" --mqtt-control --mqtt-auth "$work/auth"
chmod 644 "$work/auth"
refused "chmod 600" --mqtt "$url" --mqtt-control --mqtt-auth "$work/auth"
chmod 600 "$work/auth"
! "$build/MVMON" --help | grep -qF "$password" || { echo "FAIL: --help shows the password"; exit 1; }
"$build/MVMON" --help | grep -qF "the broker's ACL decides who may command nodes" || { echo "FAIL: --help does not say who decides on commands"; exit 1; }
[ ! -e "$dir/MVMON.LOG" ] || { echo "FAIL: a refused start wrote the log"; exit 1; }

mosquitto_sub -h 127.0.0.1 -p "$broker_port" -u sysop -P "$password" -v -t 'mvmon/t/status' -t 'mvmon/t/node/+' >"$work/sub" &
subpid=$!

t new-session -d -x 80 -y 25 "env -i HOME='$dir' HISTFILE=/dev/null PATH='$PATH' LANG=C.UTF-8 TERM=xterm-256color PS1='$ ' bash --norc --noprofile -i"
sleep 0.3
start_console() {
  : >"$work/sub.mark"
  t send-keys "cd '$dir' && '$build/MVMON' --mqtt $url --mqtt-prefix mvmon/t --mqtt-control --mqtt-auth '$work/auth'" Enter
  wait_for "Node List" 10
}
wait_sub() {  # a line the subscriber must see after `from` lines, within 20 s
  for _ in $(seq 1 200); do
    tail -n +"$(( $2 + 1 ))" "$work/sub" | grep -qxF -- "$1" && return 0
    sleep 0.1
  done
  echo "FAIL: the subscriber did not see: $1"; cat "$work/sub"; screen; exit 1
}
console_pid() { pgrep -P "$(t display -p '#{pane_pid}')" -x MVMON; }

start_console
wait_sub "mvmon/t/status online" 0
for _ in $(seq 1 100); do grep -q '^mvmon/t/node/3 ' "$work/sub" && break; sleep 0.1; done
grep -q '^mvmon/t/node/3 {"node":3' "$work/sub" || { echo "FAIL: no node/3"; cat "$work/sub"; exit 1; }
! screen | grep -qF "$password" || fail "the password is on the screen"

seen=$(wc -l <"$work/sub")
kill -9 "$(console_pid)"
wait_sub "mvmon/t/status offline" "$seen"
! grep -qF "$password" "$dir/MVMON.LOG" || { echo "FAIL: the password is in MVMON.LOG"; exit 1; }
grep -q "MQTT: connected to $url as mvmon/t" "$dir/MVMON.LOG" || { echo "FAIL: no connect line"; cat "$dir/MVMON.LOG"; exit 1; }

# A clean end says offline itself, before the connection ends.
t send-keys "reset" Enter
sleep 0.5
seen=$(wc -l <"$work/sub")
start_console
wait_sub "mvmon/t/status online" "$seen"
seen=$(wc -l <"$work/sub")
t send-keys F10
wait_sub "mvmon/t/status offline" "$seen"

# --watch publishes the same topics, and says offline when it is stopped.
sub_once() { mosquitto_sub -h 127.0.0.1 -p "$broker_port" -u sysop -P "$password" -t "$1" -C 1 -W 20; }
(cd "$dir" && exec "$build/MVMON" --watch --mqtt "$url" --mqtt-prefix mvmon/w --mqtt-auth "$work/auth" >"$work/watch" 2>"$work/watch.err") &
watchpid=$!
sub_once mvmon/w/node/2 | grep -q '^{"node":2,"state":"ok"' || { echo "FAIL: --watch published no node/2"; cat "$work/watch.err"; exit 1; }
[ "$(sub_once mvmon/w/status)" = "online" ] || { echo "FAIL: --watch is not online"; exit 1; }
kill -TERM "$watchpid"
wait "$watchpid" || { echo "FAIL: --watch ended with $?"; exit 1; }
[ "$(sub_once mvmon/w/status)" = "offline" ] || { echo "FAIL: --watch left no offline"; exit 1; }
grep -q "MQTT: connected to $url as mvmon/w" "$work/watch.err" || { echo "FAIL: $(cat "$work/watch.err")"; exit 1; }
! grep -qF "$password" "$work/watch.err" || { echo "FAIL: the password is on standard error"; exit 1; }
echo "ok"
