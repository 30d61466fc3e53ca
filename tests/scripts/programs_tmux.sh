#!/usr/bin/env bash
# F8 in a real terminal (tmux, 80x25): a program's output stays on the screen under "Press
# any key ..." until a key is pressed, the shell gets the "Type EXIT ..." hint on the first
# line of its own cleared terminal, and a node batch file of bbs-sim runs from the home folder. The console is
# started in the BBS folder while the program lives in build/.
set -euo pipefail
. "$(dirname "$0")/lib/tmux.bash"
tmux_test "$1" mvmon-programs bbs-sim

"$build/bbs-sim" init "$dir" --nodes 3 >/dev/null
sed -i '/^EVENT=/d' "$dir/MVMON.CFG"  # its sample events (a DOWN at 04:00) would act during the test
printf 'PROG=Say hello;printf "hello from %%s\\n" The-Program\r\n' >>"$dir/MVMON.CFG"
t new-session -d -x 80 -y 25 "cd '$dir' && env -u COMSPEC SHELL=/bin/sh TERM=xterm-256color '$build/MVMON'; echo EXIT=\$? >'$dir/exit'; sleep 60"

wait_for "Node List" 10
t send-keys F8
wait_for "Select Program to Run" 5
t send-keys Down Down Down Enter  # after the shell and bbs-sim's two programs
wait_for "Press any key to return to Morvane! Monitor and Control System" 5
screen | grep -qF "hello from The-Program" || fail "the program's output is not shown"
sleep 1
screen | grep -qF "Node List" && fail "the console came back without a key"
screen | grep -qF "hello from The-Program" || fail "the program's output went away"
t send-keys x
wait_for "Node List" 5
screen | grep -qF "Press any key" && fail "the prompt stayed on the console's screen"

t send-keys F8
wait_for "Select Program to Run" 5
t send-keys Enter
wait_for "Type EXIT to return to Morvane! Monitor and Control System" 5
# On the first line of a cleared screen, not below what the program before left there.
[ "$(screen | head -n 1)" = "Type EXIT to return to Morvane! Monitor and Control System" ] ||
  fail "the hint is not on the first line"
screen | grep -qF "hello from The-Program" && fail "the hint is below the last program's output"
t send-keys "echo in-the-shell" Enter
wait_for "in-the-shell" 5
t send-keys "exit" Enter
wait_for "Node List" 5
# The node's batch file, from the home folder, runs here (Ctrl-A Enter is Alt-Enter).
t send-keys C-a Enter
wait_for "Press Enter to return to the console." 5
screen | grep -qF "Node 1 of the Morvane! BBS" || fail "node 1's batch file did not run"
t send-keys Enter
wait_for "Node List" 5

grep -q "Running external program printf" "$dir/MVMON.LOG" || fail "no log line in the home folder"
[ ! -e "$build/MVMON.LOG" ] || [ "$build/MVMON.LOG" -ot "$dir/MVMON.CFG" ] || fail "MVMON.LOG written beside the program"

t send-keys F10
for _ in $(seq 1 50); do [ -f "$dir/exit" ] && break; sleep 0.1; done
[ "$(cat "$dir/exit")" = "EXIT=0" ] || fail "exit code $(cat "$dir/exit" 2>/dev/null)"
echo "programs in tmux: ok"
