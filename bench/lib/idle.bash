# What the idle-cost scripts share. Needs $build, and t() for the script's own tmux server.

# A 254-node board with REFRESH 1, the saver out of the way and no events (the nightly DOWN
# at 04:00 would measure a bring-down that never ends instead of an idle console).
idle_board() {  # DIR
  "$build/bbs-sim" init "$1" --nodes 254 >/dev/null
  sed -i -e 's/^REFRESH=.*/REFRESH=1/' -e 's/^SAVER=.*/SAVER=30000/' -e '/^EVENT=/d' "$1/MVMON.CFG"
  grep -q '^REFRESH=' "$1/MVMON.CFG" || printf 'REFRESH=1\r\n' >>"$1/MVMON.CFG"
  grep -q '^SAVER=' "$1/MVMON.CFG" || printf 'SAVER=30000\r\n' >>"$1/MVMON.CFG"
}

# The console ends with F10 while its folder is still there (it writes its on-exit node
# settings on the way out); only then may the terminal and the folder go.
end_console() {  # PID
  t send-keys F10 2>/dev/null || true
  for _ in $(seq 50); do [ -d "/proc/$1" ] || break; sleep 0.1; done
  kill "$1" 2>/dev/null || true
}
