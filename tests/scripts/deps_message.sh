#!/usr/bin/env bash
# scripts/deps.sh for a user who is not root, on a machine without sudo: it installs nothing,
# names what is missing and the apt-get line to run as root, and ends with 1.
set -euo pipefail
command -v dpkg >/dev/null || { echo "deps_message: not a Debian system: skipped"; exit 77; }
deps="$(dirname "$0")/../../scripts/deps.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# A PATH of its own: the tools deps.sh uses, an id that says uid 1000, and no sudo.
mkdir "$dir/bin"
for tool in bash dpkg dpkg-query; do ln -s "$(command -v "$tool")" "$dir/bin/$tool"; done
printf '#!/bin/sh\necho 1000\n' >"$dir/bin/id" && chmod +x "$dir/bin/id"

code=0
said=$(PATH="$dir/bin" bash "$deps" --build no-such-package-mvmon 2>&1) || code=$?
[ "$code" = 1 ] || { echo "FAIL: exit code $code: $said"; exit 1; }
grep -q 'missing: no-such-package-mvmon$' <<<"$said" || { echo "FAIL: no list of what is missing: $said"; exit 1; }
grep -q 'as root, run: apt-get install --no-install-recommends no-such-package-mvmon' <<<"$said" ||
  { echo "FAIL: no line to run: $said"; exit 1; }

echo "deps_message: ok"
