#!/usr/bin/env bash
# MVMON --serve over HTTP on loopback ports: the routes and methods, the Host check, the
# token on another address (127.0.0.2 counts as another address: only 127.0.0.1, ::1 and
# localhost go without a token), the limit of 32 event clients, and a client that never
# reads, which is dropped while the others keep getting every refresh; NODEINFO.DAT gone for a
# while is said with its DOS error in words.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
command -v python3 >/dev/null || { echo "python3 missing"; exit 77; }
export PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$(dirname "$0")/lib"
exec python3 - "$build" <<'PY'
import json, os, socket, subprocess, sys, tempfile, time
from serve_rig import check, failures, Bbs, Server, free_port, request, open_events

build = sys.argv[1]

def security_headers(h, what):
    check("script-src 'self'" in h.get("content-security-policy", "") and
          "default-src 'none'" in h.get("content-security-policy", ""), f"{what}: Content-Security-Policy")
    check(h.get("x-content-type-options") == "nosniff", f"{what}: nosniff")

def loopback(bbs):
    port = free_port()
    srv = Server(bbs, str(port), port=port).wait_ready()
    try:
        a = "127.0.0.1"
        status, h, body = request(a, port)
        check(status == 200 and b'id="nodes"' in body, "GET / is the page")
        security_headers(h, "GET /")
        for path in ("/mvmon.js", "/mvmon.css", "/status.json"):
            status, h, body = request(a, port, path=path)
            check(status == 200, f"GET {path}")
            security_headers(h, path)
        status, h, body = request(a, port, path="/status.json")
        doc = json.loads(body)
        check(doc["version"] == 2 and len(doc["nodes"]) == 40, "/status.json is the --status --json document")
        bbs.set_node(7, status=3, caller="Fresh Caller")
        for _ in range(30):  # each reading's document, made when asked for, never an older one
            time.sleep(0.1)
            node7 = json.loads(request(a, port, path="/status.json")[2])["nodes"][6]
            page = request(a, port)[2]
            if node7["caller"] == "Fresh Caller" and b"Fresh Caller" in page:
                break
        check(node7["caller"] == "Fresh Caller" and b"Fresh Caller" in page,
              f"/status.json and / follow the readings ({node7['caller']!r})")
        status, h, body = request(a, port, path="/status.json?pretty")
        pretty, compact = json.loads(body), json.loads(request(a, port, path="/status.json")[2])
        for doc in (pretty, compact):
            doc.pop("generated")  # a reading may come between the two
        check(pretty == compact and b'\n  "nodes": [' in body, "/status.json?pretty is the same document, indented")
        status, h, body = request(a, port, "HEAD", "/")
        check(status == 200 and body == b"", "HEAD / has no body")
        for path in ("/nothing", "/index.html", "/../MVMON.CFG", "/NODEINFO.DAT", "/status.json/x"):
            status, h, body = request(a, port, path=path)
            check(status == 404, f"GET {path} is 404, not {status}")
            security_headers(h, f"404 {path}")
        for method in ("POST", "PUT", "DELETE", "PATCH", "OPTIONS"):
            status, h, _ = request(a, port, method, "/events", {"Content-Length": "0"})
            check(status == 405 and "GET" in h.get("allow", ""), f"{method} is 405, not {status}")
        for host in ("evil.example", "evil.example:%d" % port, "127.0.0.1.evil.example", ""):
            status, h, _ = request(a, port, headers={"Host": host})
            check(status == 421, f"Host '{host}' is 421, not {status}")
            security_headers(h, f"421 {host}")
        status, _, _ = request(a, port, headers={"Host": f"localhost:{port}"})
        check(status == 200, "Host localhost is served")
        event_limit(a, port)
        slow_client(bbs, a, port, srv)
        check(srv.stop() == 0, "SIGTERM ends --serve with 0")
    finally:
        srv.stop()

def event_limit(a, port):
    clients = []
    for i in range(32):
        s, status, rest = open_events(a, port)
        check(status == 200, f"event client {i + 1} accepted ({status})")
        clients.append(s)
    s, status, _ = open_events(a, port)
    check(status == 503, f"the 33rd event client gets 503, not {status}")
    s.close()
    clients.pop().close()
    for _ in range(50):  # the server sees the close at its next writes, a refresh or two
        time.sleep(0.2)
        s, status, _ = open_events(a, port)
        if status == 200:
            break
        s.close()
    check(status == 200, "a place freed by a client that left is taken again")
    clients.append(s)
    for s in clients:
        s.close()
    time.sleep(3)  # until the server has let them go

def read_events(s, until, events):
    """Reads event blocks into events as (arrival time, name, data) until the time `until`."""
    buf = b""
    while time.time() < until:
        s.settimeout(max(0.05, until - time.time()))
        try:
            chunk = s.recv(65536)
        except socket.timeout:
            break
        if not chunk:
            break
        buf += chunk
        while b"\n\n" in buf:
            block, buf = buf.split(b"\n\n", 1)
            fields = dict(l.split(": ", 1) for l in block.decode().split("\n") if ": " in l and not l.startswith(":"))
            if "event" in fields:
                events.append((time.time(), fields["event"], fields.get("data", "")))

def slow_client(bbs, a, port, srv):
    stuck, _, _ = open_events(a, port, rcvbuf=4096)  # never reads a byte
    good, status, _ = open_events(a, port)
    events = []
    start = time.time()
    for step in range(40):  # every node changes its caller each half second
        for n in range(1, 41):
            bbs.set_node(n, status=3, caller=f"Caller {step} of node {n} " + "x" * 8)
        read_events(good, time.time() + 0.5, events)
    views = [t for t, name, _ in events if name == "view"]
    gaps = [b - a for a, b in zip(views, views[1:])]
    check(len(views) >= (time.time() - start) - 3 and max(gaps, default=99) < 3,
          f"the reading client gets a view every refresh meanwhile ({len(views)} views, gaps up to {max(gaps, default=99):.1f} s)")
    last = [json.loads(d) for _, name, d in events if name == "change"]
    check(any(e["event"] == "logon" for e in last), "logons reach the reading client as change events")
    # The server closed the stuck connection: after what it held, reading ends.
    stuck.settimeout(10)
    closed = False
    try:
        while stuck.recv(65536):
            pass
        closed = True
    except (ConnectionResetError, socket.timeout) as e:
        closed = isinstance(e, ConnectionResetError)
    check(closed, "the connection of the client that never read is closed")
    good.close()
    stuck.close()

def one_off(secret):
    """The secret with one byte changed at its start, in its middle and at its end, then one byte short and one over."""
    changed = [secret[:at] + ("X" if secret[at] != "X" else "Y") + secret[at + 1:]
               for at in (0, len(secret) // 2, len(secret) - 1)]
    return changed + [secret[:-1], secret + "x"]

def token_bind(bbs):
    a = "127.0.0.2"
    port = free_port(a)
    r = subprocess.run([f"{build}/MVMON", "--serve", f"{a}:{port}"], cwd=bbs.dir, capture_output=True, text=True, timeout=10)
    check(r.returncode == 2 and "--token-file" in r.stderr, f"no token file on {a}: exit 2 ({r.returncode}, {r.stderr!r})")
    tdir = tempfile.mkdtemp()
    token = "s3cret+token/0123456789=="  # as base64 makes them
    bad = {"open.tok": (token, 0o644), "group.tok": (token, 0o640), "short.tok": ("short", 0o600),
           "empty.tok": ("", 0o600)}
    for name, (text, mode) in bad.items():
        path = os.path.join(tdir, name)
        open(path, "w").write(text + "\n")
        os.chmod(path, mode)
        r = subprocess.run([f"{build}/MVMON", "--serve", f"{a}:{port}", "--token-file", path], cwd=bbs.dir,
                           capture_output=True, text=True, timeout=10)
        check(r.returncode == 2 and path in r.stderr, f"token file {name} refused at start ({r.returncode}, {r.stderr!r})")
    path = os.path.join(tdir, "good.tok")
    open(path, "w").write(token + "\n")
    os.chmod(path, 0o600)
    srv = Server(bbs, f"{a}:{port}", ["--token-file", path], address=a, port=port).wait_ready()
    try:
        for path_ in ("/", "/events", "/status.json", "/mvmon.js", "/nothing"):
            status, h, body = request(a, port, path=path_)
            check(status == 401 and token.encode() not in body, f"no token: {path_} is 401, not {status}")
            security_headers(h, f"401 {path_}")
        for auth in ["Bearer wrong-token-0123456789", token] + ["Bearer " + t for t in one_off(token)]:
            status, _, _ = request(a, port, path="/status.json", headers={"Authorization": auth})
            check(status == 401, f"Authorization '{auth}' is 401, not {status}")
        status, _, body = request(a, port, path="/status.json", headers={"Authorization": "Bearer " + token})
        check(status == 200 and json.loads(body)["version"] == 2, "the right bearer token reads /status.json")
        for wrong in ["wrong"] + one_off(token):
            status, h, _ = request(a, port, path="/?token=" + wrong)
            check(status == 401 and "set-cookie" not in h, f"?token={wrong} is 401 without a cookie, not {status}")
        for query, want in (("token=" + token.replace("+", "%20"), 401),
                            ("token=" + token.replace("+", "%2B").replace("/", "%2F"), 303),
                            ("view=1&token=" + token, 303), ("token=" + token.replace("==", "=%3"), 401)):
            status, _, _ = request(a, port, path="/?" + query)
            check(status == want, f"?{query} is {want}, not {status}")
        status, h, _ = request(a, port, path="/?token=" + token)
        cookie = h.get("set-cookie", "")
        check(status == 303 and h.get("location") == "./", f"?token= redirects to / ({status})")
        check("HttpOnly" in cookie and "SameSite=Strict" in cookie and token not in cookie,
              f"the cookie is HttpOnly, SameSite=Strict and not the token itself: {cookie!r}")
        jar = cookie.split(";")[0]
        status, _, body = request(a, port, headers={"Cookie": jar})
        check(status == 200 and b'id="nodes"' in body, "the cookie opens the page")
        name, value = jar.split("=", 1)
        for wrong in one_off(value):
            status, _, _ = request(a, port, path="/status.json", headers={"Cookie": f"{name}={wrong}"})
            check(status == 401, f"the cookie {name}={wrong} is 401, not {status}")
        s, status, _ = open_events(a, port, headers={"Cookie": jar})
        check(status == 200, "the cookie opens /events")
        s.close()
        status, _, _ = request(a, port, "POST", headers={"Cookie": jar, "Content-Length": "0"})
        check(status == 405, "POST with the cookie is still 405")
    finally:
        srv.stop()
        subprocess.run(["rm", "-rf", tdir])

def ipv6_loopback(bbs):
    try:
        port = free_port("::1")
    except OSError:
        print("no IPv6 loopback here: [::1] not tried")
        return
    srv = Server(bbs, f"[::1]:{port}", address="::1", port=port).wait_ready()
    try:
        status, _, _ = request("::1", port, path="/status.json", headers={"Host": f"[::1]:{port}"})
        check(status == 200, f"[::1] is loopback and its own Host is served ({status})")
        status, _, _ = request("::1", port, path="/status.json", headers={"Host": f"[::2]:{port}"})
        check(status == 421, f"another IPv6 Host is 421 ({status})")
    finally:
        srv.stop()

def file_gone(bbs):
    """NODEINFO.DAT gone while serving: said once, with the DOS error in words, and when it is back."""
    port = free_port()
    srv = Server(bbs, str(port), port=port).wait_ready()
    kept = bbs.nodeinfo + ".kept"
    try:
        os.rename(bbs.nodeinfo, kept)
        time.sleep(2.5)
        os.rename(kept, bbs.nodeinfo)
        time.sleep(1.5)
        err = srv.stderr()
        check(err.count("NODEINFO.DAT could not be opened (DOS error 53 (file not found)); trying again every 1 s\n") == 1,
              f"a file gone is said once in words: {err!r}")
        check(err.count("NODEINFO.DAT can be read again\n") == 1, f"and once when it is back: {err!r}")
    finally:
        if os.path.exists(kept):
            os.rename(kept, bbs.nodeinfo)
        srv.stop()

bbs = Bbs(build, 40)
before = sorted(os.listdir(bbs.dir))
try:
    ipv6_loopback(bbs)
    loopback(bbs)
    token_bind(bbs)
    file_gone(bbs)
    check(sorted(os.listdir(bbs.dir)) == before, "--serve created or removed no file")
finally:
    bbs.remove()
if failures:
    sys.exit(f"{len(failures)} failures")
print("all passed")
PY
