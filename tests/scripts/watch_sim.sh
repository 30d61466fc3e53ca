#!/usr/bin/env bash
# MVMON --watch --json against bbs-sim run: every line is one JSON object, each page the
# simulated callers make shows as exactly one page event, and the watcher writes nothing.
set -euo pipefail
. "$(dirname "$0")/lib/cleanup.sh"
build=$(cd "${1:-build}" && pwd)
command -v python3 >/dev/null || { echo "python3 missing"; exit 77; }
dir=$(mktemp -d)
out=$(mktemp -d)
simpid="" watchpid=""
cleanup() {
  [ -n "$simpid" ] && kill "$simpid" 2>/dev/null || true
  [ -n "$watchpid" ] && kill "$watchpid" 2>/dev/null || true
  remove_tree "$dir" "$out"
}
trap cleanup EXIT

"$build/bbs-sim" init "$dir" --nodes 8 --seed 7 >/dev/null
sed -i 's/^REFRESH=.*/REFRESH=1/' "$dir/MVMON.CFG"
ls -a "$dir" >"$out/names.before"

(cd "$dir" && exec "$build/MVMON" --watch --json >"$out/watch" 2>"$out/err") &
watchpid=$!
sleep 1.5
"$build/bbs-sim" run "$dir" --nodes 8 --seed 7 --speed 10 --duration 45 >"$out/sim" 2>&1 &
simpid=$!
wait "$simpid"
simpid=""
sleep 2
kill -TERM "$watchpid"
rc=0
wait "$watchpid" || rc=$?
watchpid=""
[ "$rc" -eq 0 ] || { echo "--watch ended with $rc on SIGTERM"; exit 1; }
[ ! -s "$out/err" ] || { echo "--watch wrote to standard error:"; cat "$out/err"; exit 1; }

ls -a "$dir" >"$out/names.after"
diff "$out/names.before" "$out/names.after" || { echo "files appeared or went away"; exit 1; }

python3 - "$out/watch" "$out/sim" <<'PY'
import json, re, sys
events = []
with open(sys.argv[1], encoding="utf-8") as f:
    for number, line in enumerate(f, 1):
        try:
            e = json.loads(line)
        except ValueError as err:
            sys.exit(f"line {number} is not JSON: {err}: {line!r}")
        for key in ("time", "event", "node", "text"):
            if key not in e:
                sys.exit(f"line {number} has no {key}: {line!r}")
        events.append(e)
pages = re.findall(r"node (\d+): (.+?) pages the sysop", open(sys.argv[2], encoding="utf-8", errors="replace").read())
if not pages:
    sys.exit("the simulation made no page; choose another seed")
for node, caller in pages:
    seen = [e for e in events if e["event"] == "page" and e["node"] == int(node) and e["caller"] == caller]
    if len(seen) != 1:
        sys.exit(f"page of {caller} on node {node}: {len(seen)} page events")
logons = sum(1 for e in events if e["event"] == "logon")
print(f"{len(events)} events, {len(pages)} pages, {logons} log-ons")
PY
