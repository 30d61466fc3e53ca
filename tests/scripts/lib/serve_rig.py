# Shared by the tests of MVMON --serve: a BBS folder from bbs-sim, node records written in
# place, a free loopback port, the server started and stopped, raw HTTP requests.
import datetime, os, signal, socket, struct, subprocess, tempfile, time

RECORD = 238

# What the checks of a test found wrong; it ends with their count.
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def free_port(address="127.0.0.1"):
    with socket.socket(socket.AF_INET6 if ":" in address else socket.AF_INET) as s:
        s.bind((address, 0))
        return s.getsockname()[1]


class Bbs:
    def __init__(self, build, nodes, refresh=1):
        self.build = build
        self.dir = tempfile.mkdtemp(prefix="mvmon-serve-")
        subprocess.run([f"{build}/bbs-sim", "init", self.dir, "--nodes", str(nodes), "--seed", "5"],
                       check=True, stdout=subprocess.DEVNULL)
        cfg = os.path.join(self.dir, "MVMON.CFG")
        text = open(cfg, encoding="latin-1").read().replace("REFRESH=3", f"REFRESH={refresh}")
        open(cfg, "w", encoding="latin-1").write(text)
        self.nodeinfo = os.path.join(self.dir, "NODEINFO.DAT")

    def set_node(self, n, status=None, caller=None, page=None, level=None, overdue=False):
        """Writes fields of node n in place: status code, caller name (CP437 bytes), paging
        flag, security level; overdue: due off yesterday, so a caller on line is hung."""
        with open(self.nodeinfo, "r+b") as f:
            f.seek(n * RECORD)
            rec = bytearray(f.read(RECORD))
            if status is not None:
                rec[11] = status
            if status == 3:  # on line since now, due off tomorrow: not hung
                now = datetime.datetime.now()
                day = (now.date() - datetime.date(1900, 1, 1)).days
                rec[122:128] = struct.pack("<Hi", day, now.hour * 3600 + now.minute * 60)
                rec[134:140] = struct.pack("<Hi", day - 1 if overdue else day + 1, 0)
            if caller is not None:
                name = caller.encode("cp437")[:25]
                rec[15] = len(name)
                rec[16:16 + 25] = name.ljust(25, b" ")
            if level is not None:
                text = level.encode("cp437")[:10]
                rec[0] = len(text)
                rec[1:11] = text.ljust(10, b" ")
            if page is not None:  # flag 11, paging the sysop
                rec[143] = rec[143] | 0x04 if page else rec[143] & ~0x04
            f.seek(n * RECORD)
            f.write(rec)

    def remove(self):
        subprocess.run(["rm", "-rf", self.dir])


class Server:
    def __init__(self, bbs, listen, extra=(), address="127.0.0.1", port=None):
        self.address = address
        self.port = port
        self.err = tempfile.TemporaryFile()
        self.proc = subprocess.Popen([f"{bbs.build}/MVMON", "--serve", listen, *extra], cwd=bbs.dir,
                                     stdout=subprocess.DEVNULL, stderr=self.err)

    def wait_ready(self, timeout=10):
        end = time.time() + timeout
        while time.time() < end:
            if self.proc.poll() is not None:
                raise SystemExit(f"MVMON --serve ended with {self.proc.returncode}: {self.stderr()}")
            try:
                socket.create_connection((self.address, self.port), timeout=1).close()
                return self
            except OSError:
                time.sleep(0.1)
        raise SystemExit("MVMON --serve did not start listening")

    def stderr(self):
        self.err.seek(0)
        return self.err.read().decode(errors="replace")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                return self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                raise SystemExit("MVMON --serve did not end on SIGTERM")
        return self.proc.returncode


def request(address, port, method="GET", path="/", headers=None, read_body=True, timeout=10):
    """One raw HTTP/1.1 request; returns (status, headers dict with lower-case names, body)."""
    head = {"Host": f"{address}:{port}", "Connection": "close", **(headers or {})}
    lines = [f"{method} {path} HTTP/1.1"] + [f"{k}: {v}" for k, v in head.items()]
    s = socket.create_connection((address, port), timeout=timeout)
    s.sendall(("\r\n".join(lines) + "\r\n\r\n").encode())
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = s.recv(65536)
        if not chunk:
            break
        data += chunk
    if read_body:
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
    s.close()
    head_bytes, _, body = data.partition(b"\r\n\r\n")
    status_line, *header_lines = head_bytes.decode("latin-1").split("\r\n")
    parsed = {}
    for line in header_lines:
        k, _, v = line.partition(":")
        parsed.setdefault(k.strip().lower(), []).append(v.strip())
    return int(status_line.split()[1]), {k: v[0] if len(v) == 1 else v for k, v in parsed.items()}, body


def open_events(address, port, headers=None, rcvbuf=None, timeout=10):
    """A connected /events stream with its response head read; returns (socket, status, rest)."""
    s = socket.socket(socket.AF_INET6 if ":" in address else socket.AF_INET)
    if rcvbuf:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, rcvbuf)
    s.settimeout(timeout)
    s.connect((address, port))
    head = {"Host": f"{address}:{port}", "Accept": "text/event-stream", **(headers or {})}
    s.sendall(("GET /events HTTP/1.1\r\n" + "".join(f"{k}: {v}\r\n" for k, v in head.items()) + "\r\n").encode())
    if rcvbuf:
        return s, None, b""
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = s.recv(4096)
        if not chunk:
            break
        data += chunk
    head_bytes, _, rest = data.partition(b"\r\n\r\n")
    return s, int(head_bytes.split()[1]), rest
