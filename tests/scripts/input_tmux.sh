#!/usr/bin/env bash
# MVMON's input in a real terminal (tmux, 80x25): text pasted with bracketed paste into the
# chat line and into the configuration editor's fields arrives whole where it fits and runs
# no command where it does not; a right click that closes a menu, sent as the raw SGR mouse
# reports a terminal sends, is handled once; a double click of four reports chooses an item;
# keys do nothing while the window is too small; and bracketed paste is off again once the
# console has ended.
set -euo pipefail
. "$(dirname "$0")/lib/tmux.bash"
tmux_test "$1" mvmon-input bbs-sim

bbs="$dir/bbs"
"$build/bbs-sim" init "$bbs" --nodes 4 >/dev/null
sed -i '/^EVENT=/d' "$bbs/MVMON.CFG"  # its sample events (a DOWN at 04:00) would act during the test
t -f /dev/null new-session -d -x 80 -y 25 \
  "cd '$bbs' && TERM=xterm-256color '$build/MVMON'; echo EXIT=\$? >'$dir/exit'; cat -v >'$dir/after'"

gone() {  # text, seconds: waits until the text has left the screen
  for _ in $(seq 1 $(($2 * 10))); do
    screen | grep -qF -- "$1" || return 0
    sleep 0.1
  done
  echo "still on the screen: $1"; screen; return 1
}
paste() { t set-buffer -- "$1" && t paste-buffer -p; }
# One SGR mouse report: button, column, row, M (press) or m (release).
report() { t send-keys -H $(printf '\033[<%s;%s;%s%s' "$1" "$2" "$3" "$4" | od -An -tx1); }
click() {  # button column row: press and release apart, as a terminal sends them
  report "$1" "$2" "$3" M; sleep 0.08; report "$1" "$2" "$3" m; sleep 0.08
}
# The texts of CHAT.GRP's records, one after the other.
chat_texts() {
  local f="$bbs/CHAT.GRP" n i len
  n=$(($(stat -c %s "$f") / 78))
  for ((i = 0; i < n; i++)); do
    len=$(od -An -tu1 -j $((i * 78 + 17)) -N1 "$f" | tr -d ' ')
    ((len > 60)) && len=60
    dd if="$f" bs=1 skip=$((i * 78 + 18)) count="$len" 2>/dev/null
  done
}

wait_for "Node List" 10
sleep 0.5
[ "$(t display -p '#{mouse_sgr_flag}')" = "1" ] || fail "the console did not ask for SGR mouse reports"

# While the window is too small keys and clicks do nothing: F10 and a click on "10 Exit".
t resize-window -x 70 -y 20
wait_for "Please make the window larger" 5
t send-keys F10
click 0 66 19
sleep 0.5
t resize-window -x 80 -y 25
wait_for "Node List" 5
sleep 0.5
[ ! -f "$dir/exit" ] || fail "F10 acted while the window was too small"

# A right click on the key bar's "10 Exit" while the F6 menu is open closes the menu only.
t send-keys F6
wait_for "System Control Menu" 5
click 2 76 24
gone "System Control Menu" 5
sleep 1
[ ! -f "$dir/exit" ] || fail "the right click that closed the menu also quit the console"

# A double click of four reports on the menu's first item chooses it.
t send-keys F6
wait_for "System Control Menu" 5
click 0 40 9
click 0 40 9
for _ in $(seq 50); do [ -f "$bbs/MVMDN.1" ] && break; sleep 0.1; done
[ -f "$bbs/MVMDN.1" ] || fail "a double click did not choose \"Down This node when user logs off\""
t send-keys F6
wait_for "System Control Menu" 5
for _ in 1 2 3 4 5 6; do t send-keys Down; done
t send-keys Enter  # "Bring This Node Back up"
for _ in $(seq 50); do [ ! -f "$bbs/MVMDN.1" ] && break; sleep 0.1; done

# 60 characters pasted into the chat line all go out (the line wraps as typing does).
sixty=$(printf 'P%02d' $(seq 1 20))
t send-keys F4
wait_for "Chat Menu" 5
t send-keys Down Enter
wait_for "Chat using Which name?" 5
t send-keys Enter
wait_for "Live! Group" 5
paste "$sixty"
sleep 0.5
t send-keys Enter
for _ in $(seq 50); do chat_texts | grep -qF "$sixty" && break; sleep 0.1; done
chat_texts | grep -qF "$sixty" || fail "CHAT.GRP lacks the pasted 60 characters: $(chat_texts | tr -cd '[:print:]')"
t send-keys Escape
wait_for "Node List" 5

# The configuration editor: a 60-character path pasted into MVDIR (60 wide) arrives whole;
# "ABCDEFGH" pasted into the 5-character NODEBATPREF keeps "ABCDE" and opens no item ("F"
# would be the security-level alarm).
long="$dir/"
long+=$(printf 'n%.0s' $(seq 1 $((60 - ${#long}))))
mkdir "$long"
cp "$bbs/NODEINFO.DAT" "$long/"
secalarm=$(tr -d '\r' <"$bbs/MVMON.CFG" | grep '^SECALARM=')
t send-keys C-a F4
wait_for "Configuration Editor" 5
sleep 0.5
t send-keys a
sleep 0.5
paste "$long"
sleep 0.5
t send-keys j
sleep 0.5
paste "ABCDEFGH"
sleep 0.5
t send-keys F2
wait_for "Node List" 10
tr -d '\r' <"$bbs/MVMON.CFG" | grep -qixF "MVDIR=$long/" || fail "MVDIR is not the pasted path: $(grep MVDIR= "$bbs/MVMON.CFG")"
tr -d '\r' <"$bbs/MVMON.CFG" | grep -qx "NODEBATPREF=ABCDE" || fail "NODEBATPREF: $(grep NODEBATPREF "$bbs/MVMON.CFG")"
tr -d '\r' <"$bbs/MVMON.CFG" | grep -qxF "$secalarm" || fail "the paste changed $secalarm: $(grep ALARM "$bbs/MVMON.CFG")"

# F10 ends the console; the shell after it gets a paste without bracket codes.
t send-keys F10
for _ in $(seq 50); do [ -f "$dir/exit" ] && break; sleep 0.1; done
[ "$(cat "$dir/exit")" = "EXIT=0" ] || fail "exit code $(cat "$dir/exit" 2>/dev/null)"
sleep 0.3
paste "plain"
t send-keys Enter C-d
for _ in $(seq 30); do [ -s "$dir/after" ] && break; sleep 0.1; done
[ "$(cat "$dir/after")" = "plain" ] || fail "bracketed paste left on: $(cat "$dir/after")"
echo "input in tmux: ok"
