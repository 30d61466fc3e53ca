#!/usr/bin/env bash
# Signals from outside, in a real terminal (tmux) with an interactive shell: kill -TSTP
# gives the terminal back and fg takes it again; SIGTERM and SIGHUP end the console as
# F10 does (the DN* settings land in NODEINFO.DAT's flag bytes, MVMON.LOG names the
# signal, the terminal is restored, exit code 0); --help, --version and an unknown option.
set -euo pipefail
. "$(dirname "$0")/lib/tmux.bash"
tmux_test "$1" mvmon-signals
command -v pgrep >/dev/null || { echo "pgrep missing (procps): skipped"; exit 77; }

"$build/bbs-sim" init "$dir" --nodes 3 >/dev/null
sed -i '/^EVENT=/d' "$dir/MVMON.CFG"  # its sample events (a DOWN at 04:00) would act during the test

# The on-exit settings: printer flag 2, page 3, bell 4, keyboard 5.
settings() {
  sed -i -e "s/^DNPRINTER=.*/DNPRINTER=$1\r/" -e "s/^DNPAGE=.*/DNPAGE=$2\r/" \
    -e "s/^DNBELL=.*/DNBELL=$3\r/" -e "s/^DNKEYBOARD=.*/DNKEYBOARD=$4\r/" "$dir/MVMON.CFG"
}
# The first flag byte of a node's record (flags 1-8 in bits 0-7).
flags() { od -An -tu1 -j $(( $1 * 238 + 142 )) -N1 "$dir/NODEINFO.DAT" | tr -d ' '; }
console_pid() {
  local shell; shell=$(t display -p '#{pane_pid}')
  pgrep -P "$shell" -x MVMON
}
run_console() {
  rm -f "$dir/exit"
  t send-keys "cd '$dir'; stty -g >'$dir/stty.before'" Enter
  t send-keys "'$build/MVMON'" Enter
  wait_for "Node List"
  sleep 1
}
ended() {  # expected log line
  for _ in $(seq 1 100); do console_pid >/dev/null || break; sleep 0.1; done
  t send-keys "echo EXIT=\$? >'$dir/exit'; stty -g >'$dir/stty.after'" Enter
  for _ in $(seq 1 50); do [ -f "$dir/stty.after" ] && [ -f "$dir/exit" ] && break; sleep 0.1; done
  [ "$(cat "$dir/exit" 2>/dev/null)" = "EXIT=0" ] || fail "exit $(cat "$dir/exit" 2>/dev/null)"
  [ "$(t display -p '#{alternate_on}')" = "0" ] || fail "left in the alternate screen"
  [ "$(t display -p '#{cursor_flag}')" = "1" ] || fail "cursor left hidden"
  cmp -s "$dir/stty.before" "$dir/stty.after" || fail "terminal modes not restored"
  local log="$dir/MVMON.LOG"
  [ -f "$log" ] || log="$build/MVMON.LOG"  # beside the program where the home is that folder
  tail -1 "$log" | grep -q "$1" || fail "log: $(tail -1 "$log")"
  rm -f "$dir/stty.after"
}

t new-session -d -x 80 -y 25 "env -i HOME='$dir' HISTFILE=/dev/null PATH='$PATH' LANG=C.UTF-8 TERM=xterm-256color PS1='$ ' bash --norc --noprofile -i"
sleep 0.5

# --help and --version print and end without the terminal; an unknown option is one line.
t send-keys "'$build/MVMON' --version; echo V=\$?; '$build/MVMON' --bogus 2>'$dir/bad'; echo B=\$?" Enter
wait_for "B=2"  # the typed line itself shows "B=$?"
screen | grep -q "^MVMON 2.16" || fail "no version"
screen | grep -q "^V=0" || fail "--version exit code"
screen | grep -q "^B=2" || fail "unknown option exit code"
[ "$(wc -l <"$dir/bad")" -eq 1 ] && grep -q "unknown option --bogus" "$dir/bad" || fail "message: $(cat "$dir/bad")"
t send-keys "'$build/MVMON' --help >'$dir/help'; echo H=\$?" Enter
wait_for "H=0"
screen | grep -q "^H=0" || fail "--help exit code"
grep -q "^Exit codes: 0 done" "$dir/help" || fail "help without the exit codes"
[ "$(t display -p '#{alternate_on}')" = "0" ] || fail "--help took the screen"
[ ! -e "$dir/MVMON.LOG" ] || fail "--help, --version or a bad option wrote the log"
t send-keys "clear" Enter

# Stopped from outside and continued with fg.
settings ON ON OFF ON
run_console
pid=$(console_pid)
kill -TSTP "$pid"
wait_for "Stopped"
[ "$(t display -p '#{alternate_on}')" = "0" ] || fail "the stopped console kept the screen"
t send-keys "fg" Enter
wait_for "Node List"
sleep 0.5
[ "$(t display -p '#{alternate_on}')" = "1" ] || fail "fg did not take the screen back"

# SIGTERM: printer, page and keyboard on, bell off.
kill -TERM "$pid"
ended "MVMON Ended by SIGTERM"
for n in 1 2 3; do
  f=$(flags $n)
  [ $(( f & 0x1E )) -eq $(( 0x02 | 0x04 | 0x10 )) ] || fail "node $n flags $f after SIGTERM"
done

# SIGHUP: the other way round.
settings OFF OFF ON OFF
t send-keys "clear" Enter
run_console
kill -HUP "$(console_pid)"
ended "MVMON Ended by SIGHUP"
for n in 1 2 3; do
  f=$(flags $n)
  [ $(( f & 0x1E )) -eq $(( 0x08 )) ] || fail "node $n flags $f after SIGHUP"
done
# A second signal while the way out waits (here for a node record another program holds
# locked) ends the console at once, with the terminal given back.
if command -v python3 >/dev/null; then
  t send-keys "clear" Enter
  run_console
  python3 - "$dir/NODEINFO.DAT" <<'PY' &
import fcntl, os, struct, sys, time
fd = os.open(sys.argv[1], os.O_RDWR)
# struct flock: l_type, l_whence, l_start, l_len, l_pid (0 for an OFD lock); node 1's record
fcntl.fcntl(fd, fcntl.F_OFD_SETLK, struct.pack("hhqqi4x", fcntl.F_WRLCK, 0, 238, 238, 0))
time.sleep(30)
PY
  holder=$!
  sleep 0.5
  pid=$(console_pid)
  kill -TERM "$pid"
  sleep 1
  kill -0 "$pid" 2>/dev/null || fail "the way out did not wait for the locked record"
  kill -TERM "$pid"
  sleep 0.5
  kill -0 "$pid" 2>/dev/null && fail "a second signal did not end the console"
  kill "$holder" 2>/dev/null || true
  t send-keys "echo EXIT=\$? >'$dir/exit'; stty -g >'$dir/stty.after'" Enter
  for _ in $(seq 1 50); do [ -f "$dir/stty.after" ] && break; sleep 0.1; done
  [ "$(cat "$dir/exit")" = "EXIT=143" ] || fail "second signal: $(cat "$dir/exit")"
  [ "$(t display -p '#{alternate_on}')" = "0" ] || fail "second signal left the alternate screen on"
  cmp -s "$dir/stty.before" "$dir/stty.after" || fail "second signal left the terminal modes"
fi
echo "signals: ok"
