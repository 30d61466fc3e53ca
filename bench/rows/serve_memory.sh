#!/usr/bin/env bash
# The web server's memory: RSS after 32 event clients came and went twice and a 2 s burst of
# /status.json from 32 clients (the floor server's after the same beside it), and how much
# it grows while four connections each offer 200 MB of request head. The budgets are the
# floors.
# Usage: bench/rows/serve_memory.sh BUILD
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
. "$(dirname "$0")/../lib/row.bash"
. "$(dirname "$0")/serve_lib.bash"
servers_start
load() {
  "$build/sse_clients" come "$1" 32
  "$build/sse_clients" come "$1" 32
  wrk -t2 -c32 -d2s "http://127.0.0.1:$1/status.json" >/dev/null
  sleep 1.5
}
rest=$(rss_mb "$serve") floor_rest=$(rss_mb "$floor")
load "$port"
load "$floor_port"
after=$(rss_mb "$serve")
echo "RSS at rest: --serve $rest MB, floor $floor_rest MB; after the load: --serve $after MB, floor $(rss_mb "$floor") MB"
row "--serve RSS after 32 event clients and a /status.json burst (floor: the 16 MB budget)" "$after" 16 MB 1
rest=$(rss_mb "$serve")
peak=$(python3 - "$port" "$serve" <<'PY'
import socket, sys, threading, time
port, pid = int(sys.argv[1]), sys.argv[2]
def rss():
    return next(int(l.split()[1]) for l in open(f"/proc/{pid}/status") if l.startswith("VmRSS:")) / 1024
def bomb():
    s = socket.create_connection(("127.0.0.1", port), timeout=5)
    sent, chunk, end = 0, b"a" * 65536, time.time() + 10
    try:
        s.sendall(b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Bomb: ")
        while sent < 200 << 20 and time.time() < end:
            sent += s.send(chunk)
    except OSError:
        pass
    s.close()
threads = [threading.Thread(target=bomb) for _ in range(4)]
for t in threads: t.start()
peak = 0.0
while any(t.is_alive() for t in threads):
    peak = max(peak, rss())
    time.sleep(0.01)
print(f"{max(peak, rss()):.1f}")
PY
)
echo "header bomb: RSS $rest MB at rest, $peak MB at the peak"
row "--serve RSS growth under a header bomb, 4 x 200 MB (floor: the 30 MB budget)" "$(awk -v a="$peak" -v b="$rest" 'BEGIN {printf "%.1f", a - b}')" 30 MB 1
