# Sourced by the MQTT tests: start_broker DIR [USER PASSWORD] runs Mosquitto on a free
# loopback port with its own configuration in DIR (only USER:PASSWORD may connect when
# given) and sets broker_port and broker_pid; stop_broker ends it. The lines of
# $broker_extra go into the listener's configuration (TLS files, for instance).
broker_program() {
  local p
  for p in /usr/sbin/mosquitto /usr/local/sbin/mosquitto "$(command -v mosquitto 2>/dev/null)"; do
    [ -n "$p" ] && [ -x "$p" ] && { echo "$p"; return 0; }
  done
  return 1
}
start_broker() {
  local dir=$1 user=${2:-} password=${3:-}
  broker_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  {
    echo "listener $broker_port 127.0.0.1"
    [ -z "${broker_extra:-}" ] || printf '%s\n' "$broker_extra"
    echo "persistence false"
    echo "user $(id -un)"
    if [ -n "$user" ]; then
      printf '%s:%s\n' "$user" "$password" >"$dir/passwd"
      mosquitto_passwd -U "$dir/passwd" >/dev/null 2>&1
      echo "allow_anonymous false"
      echo "password_file $dir/passwd"
    else
      echo "allow_anonymous true"
    fi
  } >"$dir/mosquitto.conf"
  "$(broker_program)" -c "$dir/mosquitto.conf" >"$dir/broker.out" 2>&1 &
  broker_pid=$!
  for _ in $(seq 1 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$broker_port") 2>/dev/null && return 0
    sleep 0.05
  done
  echo "the broker did not start:"; cat "$dir/broker.out"; return 1
}
stop_broker() {
  [ -n "${broker_pid:-}" ] || return 0
  kill "$broker_pid" 2>/dev/null || true
  wait "$broker_pid" 2>/dev/null || true
  broker_pid=""
}
