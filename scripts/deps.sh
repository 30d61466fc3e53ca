#!/usr/bin/env bash
# Installs the Debian packages that are missing: with --build only what building the
# programs needs (make demo, make install, make deb), otherwise also what the tests and
# benchmarks call; any further arguments are more package names. As root it runs apt-get
# itself, else through sudo; without either it says what to run.
set -euo pipefail
build=(cmake ninja-build g++ make pkgconf libncurses-dev libasound2-dev nlohmann-json3-dev
  libmicrohttpd-dev libmosquitto-dev)
# Tests: GoogleTest and Benchmark; tmux, python3 and procps (pgrep) for the terminal and
# process tests; the broker and clients, openssl, curl, strace, chromium,
# python3-prometheus-client (to parse /metrics) and wrk (the web server's benchmarks) for the
# network tests; man-db and groff for the man pages; dpkg-dev and lintian for the package test.
tests=(libgtest-dev libgmock-dev libbenchmark-dev tmux python3 procps mosquitto mosquitto-clients
  openssl curl strace wrk chromium python3-prometheus-client man-db groff-base dpkg-dev lintian)
wanted=("${build[@]}")
if [ "${1:-}" = --build ]; then shift; else wanted+=("${tests[@]}"); fi
wanted+=("$@")

if ! command -v dpkg >/dev/null; then
  echo "deps: not a Debian system; install the equivalents of: ${wanted[*]}" >&2
  command -v cmake >/dev/null && command -v c++ >/dev/null && exit 0
  exit 1
fi
need=()
for pkg in "${wanted[@]}"; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
[ ${#need[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  run=()
elif command -v sudo >/dev/null; then
  run=(sudo)
else
  echo "deps: these packages are missing: ${need[*]}" >&2
  echo "deps: as root, run: apt-get install --no-install-recommends ${need[*]}" >&2
  exit 1
fi
echo "installing: ${need[*]}"
export DEBIAN_FRONTEND=noninteractive
"${run[@]}" apt-get update
"${run[@]}" apt-get install -y --no-install-recommends "${need[@]}"
