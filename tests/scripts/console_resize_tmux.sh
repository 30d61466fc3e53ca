#!/usr/bin/env bash
# MVMON in tmux resized while it runs: at once the node list takes the new height (16 rows at
# 25, 31 at 40, 51 at 60), the frame widens for whole names, the key bar stays at the bottom,
# MVMON.LOG shows beside the list from 160 columns; back at 80x25 the classic screen returns,
# and --size 80x25 keeps it on a large terminal.
set -euo pipefail
. "$(dirname "$0")/lib/tmux.bash"
tmux_test "$1" mvmon-resize bbs-sim

"$build/bbs-sim" init "$dir" --nodes 24 >/dev/null
sed -i '/^EVENT=/d' "$dir/MVMON.CFG"
t new-session -d -x 80 -y 25 "cd '$dir' && TERM=xterm-256color '$build/MVMON'; echo EXIT=\$? >'$dir/exit'; sleep 60"
wait_for "Node List" 10

row() { screen | sed -n "${1}p"; }
# wait_row ROW TEXT: the row starts with TEXT within 5 s.
wait_row() {
  for _ in $(seq 50); do
    case "$(row "$1")" in "$2"*) return 0 ;; esac
    sleep 0.1
  done
  fail "row $1 does not start with '$2'"
}

wait_row 22 "├───┴"
wait_row 24 "1 Help!"
row 22 | grep -q "more" || fail "no more mark for 24 nodes on 16 rows"

t resize-window -x 120 -y 40
wait_row 37 "├───┴"
wait_row 39 "1 Help!"
wait_row 29 "│24 │"
row 1 | grep -q "┐ *$" || fail "the frame's top row"
[ "$(row 1 | sed 's/ *$//' | wc -m)" -eq 95 ] || fail "frame not 94 columns wide: $(row 1)"
row 37 | grep -q "more" && fail "a more mark with every node shown"

t resize-window -x 200 -y 60
wait_row 57 "├───┴"
wait_row 59 "1 Help!"
row 1 | grep -q "MVMON.LOG" || fail "no log pane at 200 columns"
screen | grep -q "MVMON Started" || fail "the log pane does not show the log"

t resize-window -x 80 -y 25
wait_row 22 "├───┴"
wait_row 24 "1 Help!"

t send-keys F10
for _ in $(seq 50); do [ -f "$dir/exit" ] && break; sleep 0.1; done
[ "$(cat "$dir/exit" 2>/dev/null)" = "EXIT=0" ] || fail "F10: $(cat "$dir/exit" 2>/dev/null)"

# --size 80x25: the classic screen on a large terminal.
rm -f "$dir/exit"
t new-session -d -s classic -x 200 -y 60 "cd '$dir' && TERM=xterm-256color '$build/MVMON' --size 80x25; echo EXIT=\$? >'$dir/exit'; sleep 60"
for _ in $(seq 100); do t capture-pane -p -t classic | grep -q "Node List" && break; sleep 0.1; done
sleep 0.5
t capture-pane -p -t classic | sed -n 22p | grep -q "^├───┴" || fail "--size 80x25: no classic list"
t capture-pane -p -t classic | sed -n 24p | grep -q "^1 Help!" || fail "--size 80x25: key bar not on row 24"
t capture-pane -p -t classic | sed -n 1p | grep -q "MVMON.LOG" && fail "--size 80x25: a log pane"
t send-keys -t classic F10
for _ in $(seq 50); do [ -f "$dir/exit" ] && break; sleep 0.1; done
[ "$(cat "$dir/exit" 2>/dev/null)" = "EXIT=0" ] || fail "F10 after --size: $(cat "$dir/exit" 2>/dev/null)"
echo ok
