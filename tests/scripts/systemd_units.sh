#!/usr/bin/env bash
# The service units as this build configures them: systemd-analyze verify finds nothing to
# say of either, and each keeps its exposure (systemd-analyze security) at 2.0 or below.
set -euo pipefail
build=$(cd "$1" && pwd)
command -v systemd-analyze >/dev/null || { echo "systemd-analyze missing (no systemd here): units not checked"; exit 77; }
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
for unit in mvmon-watch@.service mvmon-serve@.service; do
  [ -f "$build/systemd/$unit" ] || { echo "FAIL: $unit not configured"; exit 1; }
  # verify wants the program where ExecStart names it: the build's own, for the check.
  sed "s|$prefix/bin/MVMON|$build/MVMON|" "$build/systemd/$unit" >"$dir/$unit"
  instance="$dir/${unit/@/@srv-bbs-monitor}"
  said=$(systemd-analyze verify --man=no "$instance" 2>&1) || { echo "FAIL: $unit: $said"; exit 1; }
  [ -z "$said" ] || { echo "FAIL: $unit: $said"; exit 1; }
  systemd-analyze security --offline=true --threshold=20 "$instance" >"$dir/security" 2>&1 ||
    { echo "FAIL: $unit is exposed above 2.0:"; tail -1 "$dir/security"; exit 1; }
done
echo "units: ok"
