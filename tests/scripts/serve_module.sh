#!/usr/bin/env bash
# The web server is a module only --serve loads: the program links no HTTP library, a run
# that does not serve never maps it, and --serve without the module says so and exits 2
# while the other readers go on working.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

if ldd "$build/MVMON" | grep -E "microhttpd|httplib"; then fail "MVMON links an HTTP library"; fi
[ -f "$build/mvmon-serve.so" ] || fail "no mvmon-serve.so beside MVMON"

"$build/bbs-sim" init "$dir/bbs" --nodes 2 >/dev/null
# A run that does not serve: the module is not among the mappings while it waits.
(cd "$dir/bbs" && exec "$build/MVMON" --watch >/dev/null 2>&1) &
watch=$!
sleep 0.5
maps=$(cat "/proc/$watch/maps")
kill "$watch"; wait "$watch" 2>/dev/null || true
if grep -E "mvmon-serve|microhttpd" <<<"$maps"; then fail "--watch loaded the web server"; fi

# The program on its own, without the module: --status works, --serve exits 2 and says why.
mkdir "$dir/bin"
cp "$build/MVMON" "$build/MVMON.SLB" "$dir/bin/"
if [ -e "$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")/lib/mvmon/mvmon-serve.so" ]; then
  echo "an installed module stands in: the missing module is not tried"
  exit 0
fi
(cd "$dir/bbs" && "$dir/bin/MVMON" --status >/dev/null) || fail "--status without the module"
rc=0
(cd "$dir/bbs" && timeout 10 "$dir/bin/MVMON" --serve 1 2>"$dir/err") || rc=$?
err=$(cat "$dir/err")
[ "$rc" -eq 2 ] || fail "--serve without the module: exit $rc, not 2 ($err)"
grep -q "^MVMON: cannot load the web server module: .*mvmon-serve.so" <<<"$err" || fail "its message: $err"
echo "serve_module: ok"
