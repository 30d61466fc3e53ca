#!/bin/bash
# Runs mvkeys in a detached tmux pane of 80x25, sends keys as tmux would from a real
# keyboard and checks the BIOS codes decoded; also that a lone Escape arrives at once and
# that the terminal settings come back after a normal end and after SIGTERM.
set -u
. "$(dirname "$0")/lib/tmux.bash"
tmux_test "${1:?build directory}" mvkeys-test
mvkeys="$build/mvkeys"
[ -x "$mvkeys" ] || { echo "no $mvkeys"; exit 1; }
out="$dir/keys.txt"
failures=0

# The pane records the tty settings before and after the program for the restore check.
start() {  # name of the run
  rm -f "$out" "$dir/before.$1" "$dir/after.$1"
  t -f /dev/null new-session -d -x 80 -y 25 -s "$1" \
    "LANG=C.UTF-8 MVKEYS_COMMAND='stty -g > $dir/child.$1; exit 5' \\
     sh -c 'stty -g > $dir/before.$1; $mvkeys $out; stty -g > $dir/after.$1; sleep 60'"
  for _ in $(seq 100); do
    grep -q '^ready' "$out" 2>/dev/null && return 0
    sleep 0.05
  done
  echo "mvkeys did not start"; t capture-pane -p -t "$1"; exit 1
}

lines() { wc -l < "$out"; }

check() {  # description, then a command that must succeed
  local what=$1; shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}

# Sends one tmux key and waits for the number of lines to grow by the expected count.
send() {  # session key expected...
  local session=$1 key=$2; shift 2
  local before; before=$(lines)
  t send-keys -t "$session" "$key"
  local want=$((before + $#))
  for _ in $(seq 60); do
    [ "$(lines)" -ge "$want" ] && break
    sleep 0.05
  done
  local got; got=$(tail -n +$((before + 1)) "$out" | cut -d' ' -f2- | paste -sd'|')
  local expected; expected=$(printf '%s|' "$@"); expected=${expected%|}
  if [ "$got" = "$expected" ]; then
    echo "ok   $key -> $got"
  else
    echo "FAIL $key: expected '$expected', got '$got'"; failures=$((failures + 1))
  fi
}

start keys
send keys F1 "key 0 59"
send keys F10 "key 0 68"
send keys M-F9 "key 0 112"
send keys M-F1 "key 0 104"
send keys M-F4 "key 0 107"
send keys Escape "key 27 1"
send keys Up "key 0 72"
send keys Home "key 0 71"
send keys End "key 0 79"
send keys PPage "key 0 73"
send keys DC "key 0 83"
send keys Enter "key 13 28"
send keys M-Enter "key 0 28"
send keys BSpace "key 8 14"
send keys a "key 97 30"
send keys C-a "alt 1"
send keys F9 "key 0 112" "alt 0"
send keys C-a "alt 1"
send keys Enter "key 0 28" "alt 0"

# A lone Escape: sent, then timed from the moment tmux was asked to the decoded key.
before=$(lines)
sent=$(date +%s.%N)
t send-keys -t keys Escape
for _ in $(seq 100); do [ "$(lines)" -gt "$before" ] && break; sleep 0.005; done
arrived=$(tail -n 1 "$out" | cut -d' ' -f1)
ms=$(awk -v a="$arrived" -v s="$sent" 'BEGIN { printf "%d", (a - s) * 1000 }')
echo "lone Escape arrived after ${ms} ms"
if [ "$ms" -gt 200 ]; then echo "FAIL Escape took ${ms} ms"; failures=$((failures + 1)); fi

# Idle, the wait blocks: a few context switches in two seconds, no CPU to speak of.
pid=$(awk '/^ready/ { print $2 }' "$out")
switches() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$pid/status"; }
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
if [ -r "/proc/$pid/stat" ]; then
  s0=$(switches); t0=$(ticks); sleep 2; s1=$(switches); t1=$(ticks)
  echo "idle 2 s: $((s1 - s0)) wakeups, $((t1 - t0)) CPU ticks"
  check "idle without spinning" test $((s1 - s0)) -le 5 -a $((t1 - t0)) -le 2
fi

# The screen: code page glyphs (0x1B as an arrow, never a control byte), blink as SGR 5.
check "control codes show as DOS glyphs" grep -q '☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼' <(screen -t keys)
check "box drawing and the high half" grep -q '╔╩╦╠═╬' <(screen -t keys)
check "blinking cells blink (terminfo has blink)" grep -q $'\e\\[5m' <(screen -e -t keys)

# The terminal handed to a child and taken back.
send keys F12 "key 0 134" "ran 5"
check "the child had the terminal as it was" cmp -s "$dir/before.keys" "$dir/child.keys"
send keys F1 "key 0 59"
check "screen repainted after the child" grep -q 'mvkeys: press keys' <(screen -t keys)

# Too small a window gets a message; the screen comes back when it is large enough.
t resize-window -t keys -x 60 -y 20; sleep 0.3
check "message in a 60x20 window" grep -q 'at least 80 columns' <(screen -t keys)
t resize-window -t keys -x 80 -y 25; sleep 0.3
check "screen back at 80x25" grep -q 'mvkeys: press keys' <(screen -t keys)

t send-keys -t keys C-c
for _ in $(seq 100); do [ -s "$dir/after.keys" ] && break; sleep 0.05; done
if cmp -s "$dir/before.keys" "$dir/after.keys"; then echo "ok   tty restored after Ctrl-C"
else echo "FAIL tty settings differ after the end"; failures=$((failures + 1)); fi

start term
pid=$(awk '/^ready/ { print $2 }' "$out")
kill -TERM "$pid"
for _ in $(seq 100); do [ -s "$dir/after.term" ] && break; sleep 0.05; done
if cmp -s "$dir/before.term" "$dir/after.term"; then echo "ok   tty restored after SIGTERM"
else echo "FAIL tty settings differ after SIGTERM"; failures=$((failures + 1)); fi
check "alternate screen left" bash -c "! tmux -L '$sock' capture-pane -p -t term | grep -q 'mvkeys: press'"

[ "$failures" -eq 0 ]
