#!/usr/bin/env bash
# SIGHUP makes the headless readers read their configuration again: --watch sees a VIP caller
# added to MVMON.CFG after it started, --serve (with --config) the same in /status.json; a
# configuration that cannot be read keeps the settings read before, and neither ends until
# SIGTERM.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
command -v python3 >/dev/null || { echo "python3 missing"; exit 77; }
export PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$(dirname "$0")/lib"
exec python3 - "$build" <<'PY'
import json, os, signal, subprocess, sys, tempfile, time
from serve_rig import check, failures, Bbs, Server, free_port, request

build = sys.argv[1]
NAME = "ZED NEWCOMER"  # on no list of the board's MVMON.CFG
VIP_LINE = f"vip Node 2: VIP caller {NAME} detected on system"


def wait_for(test, seconds=8):
    end = time.time() + seconds
    while time.time() < end:
        if test():
            return True
        time.sleep(0.1)
    return test()


def add_vip(path):
    with open(path, "ab") as f:
        f.write(f"USER={NAME}\r\n".encode())


def watch(bbs):
    out, err = tempfile.TemporaryFile(), tempfile.TemporaryFile()
    proc = subprocess.Popen([f"{build}/MVMON", "--watch"], cwd=bbs.dir, stdout=out, stderr=err)
    def text(f):
        f.seek(0)
        return f.read().decode(errors="replace")
    try:
        time.sleep(2.5)  # two passes: the caller is on line, and not a VIP yet
        check(VIP_LINE not in text(out), "no VIP alarm before the caller is on the list")
        cfg = os.path.join(bbs.dir, "MVMON.CFG")
        add_vip(cfg)
        proc.send_signal(signal.SIGHUP)
        check(wait_for(lambda: VIP_LINE in text(out)), f"--watch reports {NAME} after SIGHUP: {text(out)!r}")
        check("MVMON: MVMON.CFG read again (SIGHUP)\n" in text(err), f"--watch says so: {text(err)!r}")
        os.rename(cfg, cfg + ".away")
        proc.send_signal(signal.SIGHUP)
        check(wait_for(lambda: "the settings read before stay (SIGHUP)" in text(err)),
              f"a missing MVMON.CFG keeps the settings: {text(err)!r}")
        time.sleep(1.5)
        check(proc.poll() is None, "--watch runs on after two SIGHUPs")
        os.rename(cfg + ".away", cfg)
        proc.send_signal(signal.SIGTERM)
        check(proc.wait(10) == 0, "SIGTERM ends --watch with 0")
    finally:
        if proc.poll() is None:
            proc.kill()


def node_two(port):
    try:
        status, _, body = request("127.0.0.1", port, path="/status.json")
    except OSError:
        return {}  # the server is gone
    return json.loads(body)["nodes"][1] if status == 200 else {}


def serve(bbs, config):
    other = os.path.join(bbs.dir, "OTHER.CFG")
    with open(other, "wb") as f:
        f.write(config)
    port = free_port()
    srv = Server(bbs, str(port), extra=("--config", "OTHER.CFG"), port=port).wait_ready()
    try:
        check(node_two(port).get("caller") == NAME and node_two(port).get("vip") is False,
              f"/status.json: {NAME} on node 2, not a VIP: {node_two(port)}")
        add_vip(other)
        srv.proc.send_signal(signal.SIGHUP)
        check(wait_for(lambda: node_two(port).get("vip") is True), "/status.json: a VIP after SIGHUP")
        check("MVMON: OTHER.CFG read again (SIGHUP)" in srv.stderr(), f"--serve says so: {srv.stderr()!r}")
        check(srv.stop() == 0, "SIGTERM ends --serve with 0")
    finally:
        if srv.proc.poll() is None:
            srv.proc.kill()


bbs = Bbs(build, 2)
try:
    bbs.set_node(2, status=3, caller=NAME)
    with open(os.path.join(bbs.dir, "MVMON.CFG"), "rb") as f:
        config = f.read()
    watch(bbs)
    serve(bbs, config)
finally:
    bbs.remove()
if failures:
    sys.exit(f"{len(failures)} failed")
print("all passed")
PY
