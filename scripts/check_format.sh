#!/usr/bin/env bash
# Every C and C++ file the repository tracks, as .clang-format lays it out; names the files
# that differ and shows how. The layout is that of clang-format 14 (the one Debian 12 ships).
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.c' '*.cc' '*.cpp' '*.h' '*.hpp')
bad=()
for f in "${files[@]}"; do
  clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
  echo "not laid out as .clang-format says (run: clang-format -i FILE):"
  for f in "${bad[@]}"; do
    echo "  $f"
    clang-format "$f" | diff -u "$f" - | head -20 || true
  done
  exit 1
fi
echo "format: ${#files[@]} files as .clang-format says"
