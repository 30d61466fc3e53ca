#!/usr/bin/env bash
# GET /metrics of MVMON --serve parsed by the Prometheus client library's own parser of the
# text format: nodes by status, callers, the BBS's counters, alarms by kind and the passes
# match the board the test wrote.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
py=/usr/bin/python3
[ -x "$py" ] || py=$(command -v python3) || { echo "python3 missing"; exit 77; }
if ! "$py" -c "import prometheus_client.parser" 2>/dev/null; then
  echo "python3-prometheus-client missing (scripts/deps.sh installs it)"
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi
export PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$(dirname "$0")/lib"
exec "$py" - "$build" <<'PY'
import struct, sys, time
from prometheus_client.parser import text_string_to_metric_families
from serve_rig import check, failures, Bbs, Server, free_port, request

build = sys.argv[1]

bbs = Bbs(build, 5)
bbs.set_node(1, status=3, caller="Ann Able", page=True)
bbs.set_node(2, status=3, caller="Bob Baker", overdue=True)
bbs.set_node(3, status=3, caller="SANDRA ROBERTS")
bbs.set_node(4, status=1)
bbs.set_node(5, status=0)
with open(bbs.nodeinfo, "r+b") as f:  # the system record's counters
    f.seek(0)
    rec = bytearray(f.read(238))
totals = struct.unpack_from("<4i", rec, 39)
port = free_port()
srv = Server(bbs, str(port), port=port)

def scrape():
    status, headers, body = request("127.0.0.1", port, path="/metrics")
    check(status == 200, f"/metrics answers 200: {status}")
    check(headers.get("content-type", "").startswith("text/plain; version=0.0.4"),
          f"the text format's content type: {headers.get('content-type')}")
    samples = {}
    for family in text_string_to_metric_families(body.decode()):
        for s in family.samples:
            samples[(s.name, tuple(sorted(s.labels.items())))] = s.value
    return samples

def until(ok, seconds=15):  # scrapes until ok(get) holds, at most that long
    global m
    end = time.time() + seconds
    while True:
        m = scrape()
        if ok() or time.time() > end:
            return
        time.sleep(0.3)

m = {}
get = lambda name, **labels: m.get((name, tuple(sorted(labels.items()))))
try:
    srv.wait_ready()
    until(lambda: (get("mvmon_pass_duration_seconds_count") or 0) >= 2)  # a second reading
    want = {"logg": 1, "hung": 1, "psys": 1, "up": 1, "down": 1, "sign": 0, "other": 0}
    for status, n in want.items():
        check(get("mvmon_nodes", status=status) == n, f"{n} node(s) {status}: {get('mvmon_nodes', status=status)}")
    check(get("mvmon_callers_online") == 3, f"3 callers on line: {get('mvmon_callers_online')}")
    check(get("mvmon_node_records", state="ok") == 5, "5 whole records")
    for kind, n in {"hung": 1, "page": 1, "vip": 1, "badcaller": 0, "sectrap": 0}.items():
        check(get("mvmon_alarms", kind=kind) == n, f"{n} {kind} alarm(s): {get('mvmon_alarms', kind=kind)}")
    names = ("calls", "messages", "uploads", "downloads")  # the record's order
    for i, name in enumerate(names):
        check(get(f"mvmon_bbs_{name}_total") == totals[i], f"{name}: {get(f'mvmon_bbs_{name}_total')} == {totals[i]}")
    passes = get("mvmon_pass_duration_seconds_count")
    check(passes is not None and passes >= 2, f"the passes are counted: {passes}")
    check(0 <= get("mvmon_pass_duration_seconds_sum") < passes, "their duration in seconds")
    check(get("process_resident_memory_bytes") > 1e6, "the process's own memory")
    check(get("process_start_time_seconds") > time.time() - 60, "the process's start time")
    bbs.set_node(2, status=1)
    until(lambda: get("mvmon_nodes", status="hung") == 0)
    check(get("mvmon_nodes", status="hung") == 0 and get("mvmon_nodes", status="up") == 2, "a later reading's figures")
    check(get("mvmon_pass_duration_seconds_count") > passes, "more passes")
finally:
    srv.stop()
    bbs.remove()
if failures:
    sys.exit(f"{len(failures)} failures")
print("all passed")
PY
