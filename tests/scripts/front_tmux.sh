#!/usr/bin/env bash
# MVFRONT in a real terminal (tmux, 80x25) over real down-request files: exit code 2 for a
# one-byte request (the file deleted, the message left on the terminal), 0 at once without a
# request, 1 for Escape and 0 for Space during a hold, 0 within about a second of the
# request's removal, and the message for a missing MVFRONT.CFG.
set -euo pipefail
. "$(dirname "$0")/lib/tmux.bash"
tmux_test "$1" mvfront-test MVFRONT

# MVDIR as a DOS path without the trailing backslash: the BBS folder below the node's.
mkdir "$dir/BBS"
printf '; node loader\r\nMVDIR=%s\r\nWAITTIME=0\r\n' "$(printf '%s' "$dir/BBS" | tr / '\\')" >"$dir/MVFRONT.CFG"

run=0
screen() { t capture-pane -p -t "r$run"; }
now() { date +%s.%N; }
start() {  # runs MVFRONT 3 in the node's folder, in a session of its own
  rm -f "$dir/exit"
  run=$((run + 1))
  t new-session -d -s "r$run" -x 80 -y 25 "cd '$dir' && TERM=xterm-256color '$build/MVFRONT' 3; echo EXIT=\$? >'$dir/exit'; sleep 60"
}
finish() {  # expected code, most seconds
  for _ in $(seq 1 $(( $2 * 10 ))); do [ -f "$dir/exit" ] && break; sleep 0.1; done
  [ -f "$dir/exit" ] || fail "no exit within $2 s"
  [ "$(cat "$dir/exit")" = "EXIT=$1" ] || fail "$(cat "$dir/exit"), expected $1"
}
held() {
  for _ in $(seq 1 50); do screen | grep -qF "held down by the sysop" && return 0; sleep 0.1; done
  fail "no hold screen"
}
took_at_least() {  # since, seconds
  awk -v a="$1" -v b="$(now)" -v s="$2" 'BEGIN { exit !(b - a >= s) }'
}

printf ' ' >"$dir/BBS/MVMDN.3"
began=$(now)
start
finish 2 5
took_at_least "$began" 1.9 || fail "reboot without its pause"
[ ! -e "$dir/BBS/MVMDN.3" ] || fail "reboot request not deleted"
screen | grep -qF "Morvane! System Monitor and Control is rebooting this system" || fail "no reboot message"

start
finish 0 2

: >"$dir/BBS/MVMDN.3"
start
held
t send-keys -t "r$run" x Enter
sleep 1.5
[ ! -f "$dir/exit" ] || fail "another key ended the hold"
t send-keys -t "r$run" Escape
finish 1 2
[ -e "$dir/BBS/MVMDN.3" ] || fail "Escape deleted the request"

start
held
t send-keys -t "r$run" Space
finish 0 2

start
held
sleep 1
rm "$dir/BBS/MVMDN.3"
finish 0 2

rm "$dir/MVFRONT.CFG"
start
finish 0 2
screen | grep -qF "Morvane! Monitor System Loader Configuration file Missing!" || fail "no missing-configuration message"
echo "loader in tmux: ok"
