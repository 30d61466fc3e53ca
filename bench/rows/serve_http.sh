#!/usr/bin/env bash
# The web server's throughput against the same HTTP library's minimal server serving the
# same bytes: /status.json (keep-alive, wrk) and /events welcomes (a client connects, reads
# the whole state, goes), with 1, 4 and 32 clients, 1 s runs interleaved three times.
# Usage: bench/rows/serve_http.sh BUILD
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
. "$(dirname "$0")/../lib/row.bash"
. "$(dirname "$0")/serve_lib.bash"
servers_start
reqs() { wrk -t"$(( $2 < 2 ? 1 : 2 ))" -c"$2" -d1s "http://127.0.0.1:$1/status.json" | awk '/^Requests\/sec/ {print $2}'; }
welcomes() { "$build/sse_clients" rate "$1" "$2" 1 | sed 's/.*=//'; }
echo "/status.json: $(stat -c %s "$dir/status.json") bytes; event welcome: $(stat -c %s "$dir/welcome.txt") bytes"
for what in reqs welcomes; do
  for clients in 1 4 32; do
    m=() f=()
    for _ in 1 2 3; do m+=("$($what "$port" "$clients")"); f+=("$($what "$floor_port" "$clients")"); done
    echo "$what, $clients clients: --serve ${m[*]}; floor ${f[*]}"
    if [ "$what" = reqs ]; then name="/status.json requests/s, $clients client(s)"; else name="/events welcomes/s, $clients client(s)"; fi
    row "$name" "$(printf '%s\n' "${m[@]}" | median)" "$(printf '%s\n' "${f[@]}" | median)" "/s" 0.5 higher
  done
done
