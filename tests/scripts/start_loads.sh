#!/usr/bin/env bash
# What a start costs. The first frame does not wait for the terminal's answer to the keyboard
# query (a terminal that never answers), and an answer that comes later still turns the kitty
# keyboard protocol on. A plain console loads no MQTT and no sound library (the sound is
# chosen at the first tune); --mqtt loads the MQTT module, and without that module --mqtt
# ends at once with a clear error and exit code 2.
set -euo pipefail
here=$(dirname "$0")
. "$here/lib/tmux.bash"
tmux_test "${1:-build}" mvmon-start MVMON bbs-sim
command -v python3 >/dev/null || { echo "python3 missing"; exit 77; }
bbs="$dir/bbs"
"$build/bbs-sim" init "$bbs" --nodes 4 >/dev/null
sed -i '/^EVENT=/d' "$bbs/MVMON.CFG"  # its sample events (a DOWN at 04:00) would act during the test

# The console on a pseudo-terminal that answers nothing until its first frame is in.
(cd "$bbs" && TERM=xterm-256color python3 - "$build/MVMON" <<'EOF') || fail "the terminal's answer"
import fcntl, os, pty, select, struct, sys, termios, time
pid, fd = pty.fork()
if pid == 0:
    os.execv(sys.argv[1], ["MVMON"])
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
out, asked, drawn = b"", None, None
def read_until(pred, seconds):
    global out
    end = time.monotonic() + seconds
    while not pred() and time.monotonic() < end:
        if select.select([fd], [], [], 0.05)[0]:
            try:
                out += os.read(fd, 65536)
            except OSError:
                return
def seen(text, since=0):
    return out.find(text, since) >= 0
read_until(lambda: seen(b"\x1b[c"), 10)
asked = time.monotonic()
read_until(lambda: seen(b"\x1b[2J"), 10)
drawn = time.monotonic()
if not seen(b"\x1b[2J"):
    sys.exit("no first frame")
if drawn - asked > 0.3:
    sys.exit(f"the first frame waited {drawn - asked:.2f} s for an answer")
mark = len(out)
os.write(fd, b"\x1b[?0u\x1b[?62;22c")  # a kitty terminal's answers, late
read_until(lambda: seen(b"\x1b[>27u", mark), 5)
if not seen(b"\x1b[>27u", mark):
    sys.exit("a late answer did not turn the kitty keyboard protocol on")
read_until(lambda: seen(b"Node List"), 15)
os.write(fd, b"\x1b[21~")  # F10
read_until(lambda: False, 0)
end = time.monotonic() + 15
while time.monotonic() < end:
    read_until(lambda: False, 0.1)
    done, status = os.waitpid(pid, os.WNOHANG)
    if done:
        sys.exit(0 if os.waitstatus_to_exitcode(status) == 0 else f"exit {status}")
os.kill(pid, 9)
sys.exit("F10 did not end the console")
EOF

# The libraries a running console has loaded.
loaded_by() {  # MVMON's options
  t new-session -d -x 80 -y 25 "cd '$bbs' && TERM=xterm-256color exec '$build/MVMON' $*"
  wait_for "Node List" 20 >/dev/null || fail "no node list with '$*'"
  local pid
  pid=$(t list-panes -F '#{pane_pid}')
  cat "/proc/$pid/maps" >"$dir/maps"
  t send-keys F10
  for _ in $(seq 100); do [ -d "/proc/$pid" ] || break; sleep 0.1; done
  [ ! -d "/proc/$pid" ] || fail "F10 did not end the console ($*)"
}
loaded_by
for lib in libmosquitto mvmon-mqtt libasound; do
  grep -q "$lib" "$dir/maps" && fail "a plain console loaded $lib"
done
loaded_by --mqtt mqtt://127.0.0.1:9 --mqtt-prefix mvmon/start  # no broker there: the link retries
grep -q "/mvmon-mqtt.so" "$dir/maps" || fail "--mqtt did not load the MQTT module"
grep -q libmosquitto "$dir/maps" || fail "--mqtt did not load libmosquitto"

# A program without its module beside it (nor installed).
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
if [ ! -e "$prefix/lib/mvmon/mvmon-mqtt.so" ]; then
  mkdir "$dir/alone"
  cp "$build/MVMON" "$dir/alone/"
  for mode in "" --watch; do
    rc=0
    (cd "$bbs" && "$dir/alone/MVMON" $mode --mqtt mqtt://127.0.0.1:9 </dev/null >"$dir/out" 2>"$dir/err") || rc=$?
    [ "$rc" = 2 ] || fail "MVMON $mode without its module: exit $rc"
    grep -q "^MVMON: cannot load the MQTT module: .*mvmon-mqtt.so" "$dir/err" || fail "$(cat "$dir/err")"
  done
fi
echo "ok"
