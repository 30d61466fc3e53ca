#!/usr/bin/env bash
# MVFRONT without a terminal (as a service or a redirected batch file would start it): it
# says why on standard error and still obeys the down request. No request: 0 at once; a
# hold: it waits until the file is gone, then 0; a reboot mark: 2 and the file is gone;
# SIGTERM: 143. An MVDIR that is no folder and a bad drive map are one line each.
set -euo pipefail
. "$(dirname "$0")/lib/cleanup.sh"
build=$(cd "$1" && pwd)
front="$build/MVFRONT"
dir=$(mktemp -d)
trap 'remove_tree "$dir"' EXIT
cd "$dir"
fail() { echo "FAIL: $*"; cat err 2>/dev/null; exit 1; }
printf 'MVDIR=%s\r\nWAITTIME=0\r\n' "$dir" >MVFRONT.CFG

code() { set +e; "$@" </dev/null >out 2>err; echo $?; set -e; }

[ "$(code "$front" 3)" = 0 ] || fail "no request"
grep -q "watching the down request without a screen" err || fail "no reason given"

: >MVMDN.3
"$front" 3 </dev/null >out 2>err &
pid=$!
sleep 2
kill -0 $pid 2>/dev/null || fail "a held node went on"
rm MVMDN.3
set +e; wait $pid; rc=$?; set -e
[ $rc -eq 0 ] || fail "released hold ended with $rc"

printf ' ' >MVMDN.3
[ "$(code "$front" 3)" = 2 ] || fail "reboot mark"
[ ! -e MVMDN.3 ] || fail "the reboot mark was not deleted"

: >MVMDN.3
"$front" 3 </dev/null >out 2>err &
pid=$!
sleep 1
kill -TERM $pid
set +e; wait $pid; rc=$?; set -e
[ $rc -eq 143 ] || fail "SIGTERM ended with $rc"
rm -f MVMDN.3

printf 'MVDIR= %s\r\n' "$dir" >MVFRONT.CFG
[ "$(code "$front" 3)" = 0 ] || fail "blank before the folder"
[ "$(grep -c 'is not an existing folder' err)" = 1 ] || fail "no single MVDIR warning"
printf 'MVDIR=%s\t\r\n' "$dir" >MVFRONT.CFG
code "$front" 3 >/dev/null
grep -q 'is not an existing folder' err || fail "no warning for a trailing tab"

printf 'MVDIR=Q:\\BBS\r\n' >MVFRONT.CFG
printf 'this is no drive line\n' >MVDRIVES.CFG
[ "$(code "$front" 3)" = 0 ] || fail "bad drive map"
grep -q "MVDRIVES.CFG" err || fail "the bad drive map is not named"
grep -q 'is not an existing folder' err || fail "unmapped drive not warned"
echo "loader without a terminal: ok"
