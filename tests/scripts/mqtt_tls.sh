#!/usr/bin/env bash
# mqtts:// with --mqtt-cafile: the broker's certificate is verified. Signed by the CA given,
# --watch connects and publishes; signed by another CA, it never connects, logs one line
# and goes on reading.
set -euo pipefail
here=$(dirname "$0")
. "$here/lib/cleanup.sh"
. "$here/lib/mosquitto.bash"
build=$(cd "${1:-build}" && pwd)
command -v openssl >/dev/null || { echo "openssl missing"; exit 77; }
command -v mosquitto_sub >/dev/null || { echo "mosquitto-clients missing"; exit 77; }
broker_program >/dev/null || { echo "mosquitto missing"; exit 77; }

dir=$(mktemp -d)
work=$(mktemp -d)
watchpid=""
cleanup() {
  [ -n "$watchpid" ] && kill "$watchpid" 2>/dev/null || true
  stop_broker
  remove_tree "$dir" "$work"
}
trap cleanup EXIT

ca() { openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/$1.key" -out "$work/$1.crt" -days 2 -subj "/CN=$1" 2>/dev/null; }
ca right
ca wrong
openssl req -newkey rsa:2048 -nodes -keyout "$work/server.key" -out "$work/server.csr" -subj /CN=localhost 2>/dev/null
printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\n' >"$work/san"
openssl x509 -req -in "$work/server.csr" -CA "$work/right.crt" -CAkey "$work/right.key" -CAcreateserial \
  -out "$work/server.crt" -days 2 -extfile "$work/san" 2>/dev/null
chmod 644 "$work/server.key"  # the broker may run as another user
broker_extra="cafile $work/right.crt
certfile $work/server.crt
keyfile $work/server.key"
start_broker "$work"
"$build/bbs-sim" init "$dir" --nodes 2 >/dev/null
sed -i '/^EVENT=/d' "$dir/MVMON.CFG"  # its sample events (a DOWN at 04:00) would act during the test
sed -i 's/^REFRESH=.*/REFRESH=1\r/' "$dir/MVMON.CFG"
sub_once() { mosquitto_sub -h localhost -p "$broker_port" --cafile "$work/right.crt" -t "$1" -C 1 -W "$2" 2>/dev/null || true; }

watch() {  # CA file, prefix
  (cd "$dir" && exec "$build/MVMON" --watch --mqtt "mqtts://localhost:$broker_port" --mqtt-cafile "$1" \
    --mqtt-prefix "$2" >/dev/null 2>"$work/$2.err") &
  watchpid=$!
}
stop_watch() { kill -TERM "$watchpid"; wait "$watchpid" || { echo "FAIL: --watch ended with $?"; exit 1; }; watchpid=""; }

watch "$work/right.crt" verified
sub_once verified/node/1 20 | grep -q '^{"node":1,' || { echo "FAIL: nothing over TLS"; cat "$work/verified.err"; exit 1; }
stop_watch
grep -q "connected to mqtts://localhost:$broker_port" "$work/verified.err" || { cat "$work/verified.err"; exit 1; }

watch "$work/wrong.crt" forged
sleep 4
kill -0 "$watchpid" || { echo "FAIL: --watch ended when the broker's certificate was refused"; exit 1; }
stop_watch
[ -z "$(sub_once forged/node/1 1)" ] || { echo "FAIL: published to a broker whose certificate did not verify"; exit 1; }
! grep -q "connected" "$work/forged.err" || { echo "FAIL: $(cat "$work/forged.err")"; exit 1; }
[ "$(grep -c "trying again" "$work/forged.err")" -eq 1 ] || { echo "FAIL: not one line:"; cat "$work/forged.err"; exit 1; }
echo "ok"
