#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (and any named as arguments),
# only those that are missing.
set -euo pipefail
need=()
for pkg in cmake ninja-build g++ make libgtest-dev libgmock-dev libbenchmark-dev libncurses-dev libasound2-dev nlohmann-json3-dev libcpp-httplib-dev libmosquitto-dev mosquitto mosquitto-clients pkgconf chromium python3 python3-prometheus-client tmux man-db groff-base "$@"; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
[ ${#need[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "installing: ${need[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${need[@]}"
