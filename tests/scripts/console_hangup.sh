#!/usr/bin/env bash
# The terminal hangs up while the sysop's shell (F8, "Shell To Dos") has it: the shell, in a
# process group of its own as an interactive shell puts itself, takes the SIGHUP, and the
# console, whose process group is no longer the terminal's, gets none. It must still end as
# on a hang-up once its terminal reads end-of-file: MVMON.LOG names SIGHUP and it exits.
set -euo pipefail
. "$(dirname "$0")/lib/cleanup.sh"
build=$(cd "$1" && pwd)
command -v python3 >/dev/null || exit 77
[ -x "$build/MVMON" ] && [ -x "$build/bbs-sim" ] || exit 77
dir=$(mktemp -d)
trap 'remove_tree "$dir"' EXIT

"$build/bbs-sim" init "$dir" --nodes 2 >/dev/null
sed -i '/^EVENT=/d' "$dir/MVMON.CFG"
# The "shell": takes the terminal's foreground as an interactive shell does, then waits.
cat >"$dir/grab-shell" <<'PY'
#!/usr/bin/env python3
import os, signal, sys, time
signal.signal(signal.SIGTTOU, signal.SIG_IGN)
os.setpgid(0, 0)
os.tcsetpgrp(0, os.getpgrp())
sys.stdout.write("GRABBED\r\n"); sys.stdout.flush()
time.sleep(60)
PY
chmod +x "$dir/grab-shell"

python3 - "$build/MVMON" "$dir" <<'PY'
import os, pty, select, signal, sys, time
mvmon, folder = sys.argv[1], sys.argv[2]

def fail(why):
    print("FAIL:", why); sys.exit(1)

# The child leads the session (as a login shell would) and dies on the hang-up without
# passing it on; the console is its child, in its process group.
pid, master = pty.fork()
if pid == 0:
    os.chdir(folder)
    env = dict(os.environ, TERM="xterm-256color", SHELL=folder + "/grab-shell")
    console = os.fork()
    if console == 0:
        os.execve(mvmon, [mvmon], env)
    with open(folder + "/console.pid", "w") as f:
        f.write(str(console))
    os.waitpid(console, 0)
    os._exit(0)

import fcntl, struct, termios
fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
seen = b""
def wait_for(text, seconds=10):
    global seen
    end = time.time() + seconds
    while time.time() < end:
        r, _, _ = select.select([master], [], [], 0.1)
        if r:
            try:
                seen += os.read(master, 65536)
            except OSError:
                break
        if text in seen:
            return
    fail("timed out waiting for %r" % text)

wait_for(b"Node List")
time.sleep(0.5)
os.write(master, b"\x1b[19~")  # F8: the programs
time.sleep(0.5)
os.write(master, b"\r")        # its first entry, the shell
wait_for(b"GRABBED")
with open(folder + "/console.pid") as f:
    console = int(f.read())
os.close(master)               # the terminal hangs up
end = time.time() + 10
while time.time() < end:
    try:
        os.kill(console, 0)
    except ProcessLookupError:
        break
    time.sleep(0.1)
else:
    os.kill(console, signal.SIGKILL)
    fail("the console still runs on a terminal that hung up")
log = open(folder + "/MVMON.LOG", encoding="latin-1").read()
if "MVMON Ended by SIGHUP" not in log:
    fail("no hang-up line in MVMON.LOG:\n" + log)
print("ok")
PY
