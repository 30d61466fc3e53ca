# Shared by the web server rows (with ../lib/row.bash): MVMON --serve on a 254-node board,
# the floor server (the same HTTP library serving the same bytes from memory), their RSS.
serve_start() {  # DIR: sets port, serve
  local dir=$1
  board "$dir/bbs" 254
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  (cd "$dir/bbs" && exec "$build/MVMON" --serve "$port" >/dev/null 2>"$dir/serve.err") &
  serve=$!
  for _ in $(seq 100); do curl -sf -o "$dir/status.json" "http://127.0.0.1:$port/status.json" && break; sleep 0.05; done
}
floor_start() {  # DIR: the floor serving what the server serves now; sets floor_port, floor
  local dir=$1
  curl -sN --max-time 1.5 "http://127.0.0.1:$port/events" >"$dir/events.raw" || true
  python3 -c '
import sys
d = open(sys.argv[1], "rb").read(); i = d.index(b"event: view\n")
open(sys.argv[2], "wb").write(d[:d.index(b"\n\n", i) + 2])' "$dir/events.raw" "$dir/welcome.txt"
  floor_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  "$build/floor_http" "$floor_port" "$dir/status.json" "$dir/welcome.txt" &
  floor=$!
  for _ in $(seq 100); do curl -sf -o /dev/null "http://127.0.0.1:$floor_port/status.json" && break; sleep 0.05; done
}
rss_mb() { awk '/^VmRSS:/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }
# Both, on a folder of their own (dir) that goes with them when the script ends.
servers_start() {
  command -v wrk >/dev/null || { echo "wrk missing (scripts/deps.sh installs it)"; exit 1; }
  dir=$(mktemp -d)
  serve="" floor=""
  trap 'kill $serve $floor 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$dir"' EXIT
  serve_start "$dir"
  floor_start "$dir"
}
