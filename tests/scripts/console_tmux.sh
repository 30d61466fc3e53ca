#!/usr/bin/env bash
# MVMON in a real terminal (tmux, 80x25) over a bbs-sim directory: the node list, the
# statistics with commas, the node detail flags, a help screen, a second console refused,
# and F10 leaving a clean terminal with exit code 0.
set -euo pipefail
. "$(dirname "$0")/lib/tmux.bash"
tmux_test "$1" mvmon-test bbs-sim

"$build/bbs-sim" init "$dir" --nodes 20 >/dev/null
sed -i '/^EVENT=/d' "$dir/MVMON.CFG"  # its sample events (a DOWN at 04:00) would act during the test
t new-session -d -x 80 -y 25 "cd '$dir' && TERM=xterm-256color '$build/MVMON'; echo EXIT=\$? >'$dir/exit'; sleep 60"

wait_for "Node List" 10
sleep 0.5
screen | sed -n 6p | grep -q "^│1  │" || fail "node 1 not on row 6"

t send-keys F2
sleep 0.5
screen | sed -n 9,12p | grep -qE '[0-9],[0-9]{3}' || fail "statistics without commas"

t send-keys Escape
sleep 0.3
t send-keys Enter
wait_for "False" 5
screen | sed -n 16,21p | grep -qE 'True |False' || fail "no flags in the node detail"

t send-keys F1
sleep 0.5
before=$(screen)
t send-keys Escape
sleep 0.5
[ "$before" != "$(screen)" ] || fail "help screen did not change the screen"

# A second console on the same BBS, a process of its own in a terminal of its own: one line
# and 1; the headless readers still run, and --force starts it beside the first.
t new-session -d -s second -x 80 -y 25 "cd '$dir' && TERM=xterm-256color '$build/MVMON'; echo EXIT=\$? >'$dir/exit2'; sleep 60"
for _ in $(seq 1 50); do [ -f "$dir/exit2" ] && break; sleep 0.1; done
[ "$(cat "$dir/exit2" 2>/dev/null)" = "EXIT=1" ] || fail "second console: $(cat "$dir/exit2" 2>/dev/null)"
t capture-pane -p -t second | grep -qF "MVMON: another console already runs on this BBS (" || fail "no refusal line"
(cd "$dir" && "$build/MVMON" --status >/dev/null) || fail "--status refused beside the console"
t new-session -d -s forced -x 80 -y 25 "cd '$dir' && TERM=xterm-256color '$build/MVMON' --force"
for _ in $(seq 1 100); do t capture-pane -p -t forced | grep -qF "Node List" && break; sleep 0.1; done
t capture-pane -p -t forced | grep -qF "Node List" || fail "--force did not start"
t kill-session -t forced
t kill-session -t second

t send-keys F10
for _ in $(seq 1 50); do [ -f "$dir/exit" ] && break; sleep 0.1; done
[ "$(cat "$dir/exit")" = "EXIT=0" ] || fail "exit code $(cat "$dir/exit" 2>/dev/null)"
[ "$(t display -p '#{alternate_on}')" = "0" ] || fail "terminal left in the alternate screen"
[ "$(t display -p '#{cursor_flag}')" = "1" ] || fail "cursor left hidden"
echo "console in tmux: ok"
