#!/usr/bin/env bash
# The screen saver of MVMON in a real terminal (tmux, 80x25): keys in the due-off editor
# (F7, "Modify Users Time") for longer than SAVER keep it away, it starts once the editor
# is closed, and the key that stops it brings back the node list with no piece of the
# editor's window and no saver clock left on it.
set -euo pipefail
. "$(dirname "$0")/lib/tmux.bash"
tmux_test "$1" mvmon-saver bbs-sim
command -v python3 >/dev/null || { echo "python3 missing: skipped"; exit 77; }

"$build/bbs-sim" init "$dir" --nodes 4 >/dev/null
sed -i '/^EVENT=/d' "$dir/MVMON.CFG"  # its sample events (a DOWN at 04:00) would act during the test
sed -i 's/^SAVER=.*/SAVER=4/' "$dir/MVMON.CFG"
# Node 1 gets a caller on line, due off tomorrow at 23:00.
python3 - "$dir/NODEINFO.DAT" <<'EOF'
import datetime, struct, sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
rec = 238  # node 1 is the second record
day = (datetime.date.today() + datetime.timedelta(days=1) - datetime.date(1980, 1, 1)).days + 1 + 29218
if day > 32767:
    day -= 65536
name = b"ADA LOVELACE"
data[rec + 11] = 3
data[rec + 15] = len(name)
data[rec + 16:rec + 16 + len(name)] = name
data[rec + 134:rec + 140] = struct.pack("<hi", day, 23 * 3600)
open(path, "wb").write(data)
EOF
t new-session -d -x 80 -y 25 "cd '$dir' && TERM=xterm-256color '$build/MVMON'; echo EXIT=\$? >'$dir/exit'; sleep 60"

clean_list() {  # where
  local s
  s=$(screen)
  grep -qF "Node List" <<<"$s" || fail "$1: no node list"
  grep -qF "ADA LOVELACE" <<<"$s" || fail "$1: the caller is not listed"
  for piece in "Time Due off" "[PGUP]" "[ENTER]-Save" "Screen Saver Active"; do
    grep -qF -- "$piece" <<<"$s" && fail "$1: '$piece' on the screen"
  done
  return 0
}

wait_for "ADA LOVELACE" 10
t send-keys F7
sleep 0.3
t send-keys Down Enter
wait_for "Time Due off" 5
for _ in $(seq 1 12); do  # six seconds of keys, SAVER is four
  t send-keys Up
  sleep 0.5
done
t send-keys Enter
sleep 1
clean_list "after Enter"

wait_for "Screen Saver Active" 8
t send-keys x
sleep 0.7
clean_list "after the saver"

t send-keys F10
for _ in $(seq 1 50); do [ -f "$dir/exit" ] && break; sleep 0.1; done
[ "$(cat "$dir/exit")" = "EXIT=0" ] || fail "exit code $(cat "$dir/exit" 2>/dev/null)"
echo "saver in tmux: ok"
