#!/usr/bin/env bash
# MVMON --serve against hostile clients before their token is checked, on loopback, each
# bounded in connections and time, each measuring the server's memory and how soon an
# authorised request is answered meanwhile: request heads without an end (a header bomb),
# a Range header of thousands of ranges, and 200 connections that send a byte now and then.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
command -v python3 >/dev/null || { echo "python3 missing"; exit 77; }
export PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$(dirname "$0")/lib"
exec python3 - "$build" <<'PY'
import os, select, socket, sys, tempfile, threading, time
from serve_rig import Bbs, Server, free_port, request

build = sys.argv[1]
failures = []
# Under the sanitizers freed memory waits in quarantine: RSS is theirs, not the server's.
cache = os.path.join(build, "CMakeCache.txt")
sanitized = os.path.exists(cache) and "MV_SANITIZE:BOOL=ON" in open(cache).read()
TOKEN = "hostile-test-token-0123456789"

def check(ok, what):
    print(("ok: " if ok else "FAIL: ") + what)
    if not ok:
        failures.append(what)

def rss_mb(pid):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmRSS:"):
            return int(line.split()[1]) / 1024
    return 0.0

class Probe(threading.Thread):
    """An authorised GET of /status.json on a new connection every 0.25 s, each timed."""
    def __init__(self, port):
        super().__init__(daemon=True)
        self.port, self.times, self.stop = port, [], threading.Event()
    def run(self):
        while not self.stop.is_set():
            start = time.time()
            try:
                status, _, body = request("127.0.0.1", self.port, path="/status.json",
                                          headers={"Authorization": "Bearer " + TOKEN}, timeout=5)
                ok = status == 200 and body.startswith(b"{")
            except OSError:
                ok = False
            self.times.append(time.time() - start if ok else 99)
            self.stop.wait(0.25)
    def result(self):
        self.stop.set()
        self.join()
        return len(self.times), max(self.times, default=99)

class Peak(threading.Thread):
    """The server's largest RSS while it runs."""
    def __init__(self, pid):
        super().__init__(daemon=True)
        self.pid, self.peak, self.stop = pid, 0.0, threading.Event()
    def run(self):
        while not self.stop.is_set():
            self.peak = max(self.peak, rss_mb(self.pid))
            self.stop.wait(0.02)
    def result(self):
        self.stop.set()
        self.join()
        return self.peak

def measured(srv, port, what, attack):
    rest = rss_mb(srv.proc.pid)
    probe, peak = Probe(port), Peak(srv.proc.pid)
    probe.start(); peak.start()
    end = time.time() + 3
    attack()
    while time.time() < end:  # again, so that the probe has a few tries meanwhile
        attack()
    answered, slowest = probe.result()
    top = peak.result()
    print(f"{what}: RSS {rest:.1f} MB at rest, {top:.1f} MB at the peak; "
          f"{answered} authorised requests, the slowest {slowest:.3f} s")
    if not sanitized:
        check(top - rest <= 30, f"{what}: RSS grew {top - rest:.1f} MB (at most 30)")
    check(answered >= 3 and slowest < 1, f"{what}: every authorised request answered within 1 s")

def header_bomb(port):
    """Four connections each offer 200 MB of one header line; the server must stop reading."""
    taken = []
    def one():
        s = socket.create_connection(("127.0.0.1", port), timeout=5)
        s.sendall(b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Bomb: ")
        chunk, sent, end = b"a" * 65536, 0, time.time() + 15
        try:
            while sent < 200 << 20 and time.time() < end:
                sent += s.send(chunk)
        except OSError:
            pass
        taken.append(sent)
        s.close()
    threads = [threading.Thread(target=one) for _ in range(4)]
    for t in threads: t.start()
    for t in threads: t.join()
    check(max(taken) < 32 << 20, f"header bomb: the server stopped reading (taken {max(taken) >> 20} MB at most)")

def ranges(port):
    """Range of 2,700 whole-body ranges: at most the body once per request comes back."""
    _, _, plain = request("127.0.0.1", port, path="/status.json", headers={"Authorization": "Bearer " + TOKEN})
    spec = "bytes=" + ",".join(["0-"] * 2700)
    got = []
    for _ in range(20):  # each answer read up to twice the body, for 5 s at the most
        s = socket.create_connection(("127.0.0.1", port), timeout=5)
        s.sendall((f"GET /status.json HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nConnection: close\r\n"
                   f"Authorization: Bearer {TOKEN}\r\nRange: {spec}\r\n\r\n").encode())
        data, end = b"", time.time() + 5
        while len(data) < 2 * len(plain) and time.time() < end:
            try:
                chunk = s.recv(65536)
            except OSError:
                break
            if not chunk:
                break
            data += chunk
        s.close()
        head, _, body = data.partition(b"\r\n\r\n")
        got.append((int(head.split()[1]) if head else 0, len(body)))
    check(all(s == 200 for s, _ in got), f"Range is ignored: every answer 200 ({sorted(set(s for s, _ in got))})")
    check(max(n for _, n in got) <= len(plain) * 1.1, f"Range: at most the body once ({max(n for _, n in got)} bytes for {len(plain)})")
    status, _, _ = request("127.0.0.1", port, path="/status.json", headers={"Range": spec})
    check(status == 401, f"Range without the token is still 401 ({status})")

def slow_connections(port, count=200, seconds=9):
    """count connections sending their head a byte a second; each re-opened when cut."""
    opened, lifetimes = {}, []
    def connect():
        s = socket.socket()
        s.setblocking(False)
        s.connect_ex(("127.0.0.1", port))
        opened[s] = (time.time(), 0)
    for _ in range(count): connect()
    payload = b"GET /status.json HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + b"z" * 64
    end = time.time() + seconds
    while time.time() < end:
        readable, _, _ = select.select(list(opened), [], [], 0.1)
        for s in readable:  # the server cut it (or answered): note its life, open another
            try:
                data = s.recv(4096)
            except OSError:
                data = b""
            if data:
                continue
            lifetimes.append(time.time() - opened.pop(s)[0])
            s.close()
            connect()
        now = time.time()
        for s, (since, n) in list(opened.items()):
            if now - since >= n and n < len(payload):
                try:
                    s.send(payload[n:n + 1])
                except OSError:
                    pass
                opened[s] = (since, n + 1)
    for s in opened: s.close()
    check(len(lifetimes) >= count, f"slow connections: cut at their head deadline ({len(lifetimes)} cut in {seconds} s)")
    check(max(lifetimes, default=99) < 8, f"slow connections: none lived over 8 s (longest {max(lifetimes, default=99):.1f} s)")

bbs = Bbs(build, 254)
tdir = tempfile.mkdtemp()
token_file = os.path.join(tdir, "token")
open(token_file, "w").write(TOKEN + "\n")
os.chmod(token_file, 0o600)
port = free_port()
srv = Server(bbs, str(port), ["--token-file", token_file], port=port).wait_ready()
try:
    request("127.0.0.1", port, path="/status.json", headers={"Authorization": "Bearer " + TOKEN})
    measured(srv, port, "header bomb", lambda: header_bomb(port))
    measured(srv, port, "Range", lambda: ranges(port))
    measured(srv, port, "200 slow connections", lambda: slow_connections(port))
    check(srv.stop() == 0, "SIGTERM ends --serve with 0 after all that")
finally:
    srv.stop()
    bbs.remove()
    os.remove(token_file)
    os.rmdir(tdir)
if failures:
    sys.exit(f"{len(failures)} failures")
print("all passed")
PY
