#!/usr/bin/env bash
# clang-tidy with the repository's .clang-tidy on every C++ source of the programs, the tools
# and the fuzz targets; any finding fails. Needs the compile commands of a configured build
# (the first argument, build/ when none is given). clang-tidy 14, as Debian 12 ships it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ ! -f "$build/compile_commands.json" ]; then
  echo "no $build/compile_commands.json: configure the build first (make build)"
  exit 1
fi
tidy=$(command -v clang-tidy-14 || command -v clang-tidy)
mapfile -t files < <(git ls-files 'src/*.cpp' 'tools/*.cpp' 'fuzz/*.cpp')
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! printf '%s\n' "${files[@]}" | xargs -P "${JOBS:-$(nproc)}" -n 4 "$tidy" -p "$build" --quiet >"$log" 2>&1; then
  grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|^Error while processing' "$log" || true
  echo "clang-tidy: findings above"
  exit 1
fi
echo "tidy: ${#files[@]} files without a finding"
