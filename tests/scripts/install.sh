#!/usr/bin/env bash
# cmake --install into a temporary DESTDIR: the programs, screen libraries, man pages and
# README land where they belong, the installed MVMON --version runs, an installed console
# on a BBS folder without screen libraries finds them in share/mvmon, and its --serve finds
# the web server module in lib/mvmon. Each man page renders without a warning.
set -euo pipefail
. "$(dirname "$0")/lib/tmux.bash"
tmux_test "$1" mvmon-install
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
stage=$dir

DESTDIR="$stage" cmake --install "$build" >/dev/null
root="$stage$prefix"
for f in bin/MVMON bin/MVFRONT bin/bbs-sim lib/mvmon/mvmon-mqtt.so lib/mvmon/mvmon-serve.so share/mvmon/MVMON.SLB share/mvmon/MVFRONT.SLB \
  share/man/man1/MVMON.1.gz share/man/man1/MVFRONT.1.gz share/man/man1/bbs-sim.1.gz share/man/man5/MVMON.CFG.5.gz \
  share/doc/mvmon/README.md share/doc/mvmon/copyright lib/systemd/system/mvmon-watch@.service; do
  [ -f "$root/$f" ] || fail "$f not installed"
done
[ "$("$root/bin/MVMON" --version)" = "MVMON 2.16" ] || fail "installed MVMON --version"
[ "$("$root/bin/MVFRONT" --version)" = "MVFRONT 2.16" ] || fail "installed MVFRONT --version"

if command -v man >/dev/null; then
  for page in man1/MVMON.1 man1/MVFRONT.1 man1/bbs-sim.1 man5/MVMON.CFG.5; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/share/man/$page.gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man -l $page: $warnings"
    warnings=$(zcat "$root/share/man/$page.gz" | groff -t -ww -man -Tutf8 -z 2>&1)
    [ -z "$warnings" ] || fail "groff -ww $page: $warnings"
  done
fi

bbs="$stage/bbs"
"$root/bin/bbs-sim" init "$bbs" --nodes 2 >/dev/null
sed -i '/^EVENT=/d' "$bbs/MVMON.CFG"  # its sample events (a DOWN at 04:00) would act during the test
rm -f "$bbs"/*.SLB
t new-session -d -x 80 -y 25 "cd '$bbs' && TERM=xterm-256color '$root/bin/MVMON'; echo EXIT=\$? >'$bbs/exit'; sleep 60"
wait_for "Node List" 10 || fail "the installed console shows no node list"
t send-keys F10
for _ in $(seq 1 50); do [ -f "$bbs/exit" ] && break; sleep 0.1; done
[ "$(cat "$bbs/exit" 2>/dev/null)" = "EXIT=0" ] || fail "installed console: $(cat "$bbs/exit" 2>/dev/null)"

# The installed --serve finds its module in lib/mvmon.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
(cd "$bbs" && timeout 3 "$root/bin/MVMON" --serve "$port" 2>"$stage/serve.err") || true
grep -q "serving the status page" "$stage/serve.err" || fail "installed --serve: $(cat "$stage/serve.err")"
echo "install: ok"
