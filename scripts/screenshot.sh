#!/usr/bin/env bash
# The README's screenshot: a demo board of 16 nodes played for a while, the console on it in
# tmux (a real terminal, 80x25), its screen with colours taken by capture-pane and drawn by
# headless Chromium into a PNG. Usage: scripts/screenshot.sh [BUILD] [OUT.png]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
out=$(realpath -m "${2:-docs/screenshot.png}")
for tool in tmux chromium python3; do
  command -v "$tool" >/dev/null || { echo "screenshot: $tool is needed (scripts/deps.sh installs it)"; exit 1; }
done
work=$(mktemp -d)
sock="mvmon-shot-$$"
sim=""
end() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  [ -n "$sim" ] && { kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null || true; }
  rm -rf "$work"
}
trap end EXIT

"$build/bbs-sim" init "$work/bbs" --nodes 16 --seed 31 >/dev/null
sed -i '/^EVENT=/d' "$work/bbs/MVMON.CFG"  # no event may act while the picture is taken
"$build/bbs-sim" run "$work/bbs" --speed 30 --seed 31 --quiet >"$work/sim.out" 2>&1 &
sim=$!
sleep 4  # callers log on, page, chat and transfer
tmux -L "$sock" new-session -d -x 80 -y 25 \
  "cd '$work/bbs' && LANG=C.UTF-8 TERM=tmux-256color '$build/MVMON' --sound silent"
for _ in $(seq 1 100); do
  tmux -L "$sock" capture-pane -p | grep -q "Node List" && break
  sleep 0.1
done
sleep 3  # a few refreshes
tmux -L "$sock" capture-pane -e -p >"$work/screen.ans"
python3 "$(dirname "$0")/ansi_html.py" <"$work/screen.ans" >"$work/screen.html"
mkdir -p "$(dirname "$out")"
chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --force-device-scale-factor=1 \
  --window-size=786,508 --screenshot="$out" "file://$work/screen.html" >/dev/null 2>&1
[ -s "$out" ] || { echo "screenshot: chromium made no picture"; exit 1; }
echo "screenshot: $out"
