#!/usr/bin/env bash
# The console in three terminals: UTF-8 (the PC's glyphs), the C locale (the terminal's
# line-drawing set and ASCII, every row 80 columns with the border in column 80) and
# TERM=dumb (refused with one line and exit code 1, the screen left alone).
set -euo pipefail
. "$(dirname "$0")/lib/tmux.bash"
tmux_test "$1" mvmon-locale
run=0
"$build/bbs-sim" init "$dir" --nodes 5 >/dev/null
sed -i '/^EVENT=/d' "$dir/MVMON.CFG"  # its sample events (a DOWN at 04:00) would act during the test

start() {  # environment words for the console
  rm -f "$dir/exit"
  t kill-server 2>/dev/null || true
  run=$((run + 1))
  sock="mvmon-locale-$$-$run"  # a server of its own: the last one may still be ending
  t new-session -d -x 80 -y 25 "cd '$dir' && env $* '$build/MVMON' 2>'$dir/err'; echo EXIT=\$? >'$dir/exit'; sleep 60"
}
fail() { echo "FAIL: $*"; screen | cat -A | head -8; exit 1; }
quit() {
  t send-keys F10
  for _ in $(seq 1 50); do [ -f "$dir/exit" ] && break; sleep 0.1; done
  [ "$(cat "$dir/exit" 2>/dev/null)" = "EXIT=0" ] || fail "exit $(cat "$dir/exit" 2>/dev/null)"
}

# UTF-8: the box characters as Unicode, the right border in column 80.
start LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color
wait_for "Node List"
sleep 0.5
row2=$(screen | sed -n 2p)
[ "${row2:0:1}" = "│" ] && [ "${row2:79:1}" = "│" ] || fail "UTF-8 border: '$row2'"
quit

# C locale: one byte a cell, the frame drawn in the line-drawing set.
start LANG=C LC_ALL=C TERM=xterm-256color
wait_for "Node List"
sleep 0.5
rows=$(screen)
if LC_ALL=C grep -q $'[\x80-\xff]' <<<"$rows"; then fail "bytes above ASCII under LANG=C"; fi
row2=$(sed -n 2p <<<"$rows")
[ "${#row2}" -eq 80 ] || fail "row 2 is ${#row2} columns"
[ "${row2:0:1}" = "x" ] && [ "${row2:79:1}" = "x" ] || fail "C border: '$row2'"
screen -e | sed -n 2p | grep -q $'\x0e' || fail "the frame is not in the line-drawing set"
quit

# No line-drawing set of printable characters either ("ansi" maps it to PC bytes): ASCII.
if infocmp ansi >/dev/null 2>&1; then
  start LANG=C LC_ALL=C TERM=ansi
  wait_for "Node List"
  sleep 0.5
  row2=$(screen | sed -n 2p)
  [ "${row2:0:1}" = "|" ] && [ "${row2:79:1}" = "|" ] || fail "ASCII border: '$row2'"
  quit
fi

# A terminal that cannot move the cursor is refused.
started() { cat "$dir/MVMON.LOG" "$build/MVMON.LOG" 2>/dev/null | grep -c "MVMON Started" || true; }
before=$(started)
start LANG=C.UTF-8 TERM=dumb
for _ in $(seq 1 50); do [ -f "$dir/exit" ] && break; sleep 0.1; done
[ "$(cat "$dir/exit" 2>/dev/null)" = "EXIT=1" ] || fail "TERM=dumb: $(cat "$dir/exit" 2>/dev/null)"
[ "$(wc -l <"$dir/err")" -eq 1 ] && grep -q "cannot move the cursor" "$dir/err" || fail "message: $(cat "$dir/err")"
[ "$(t display -p '#{alternate_on}')" = "0" ] || fail "TERM=dumb took the screen"
[ "$(started)" = "$before" ] || fail "TERM=dumb started the console"
echo "terminal and locale: ok"
