#!/usr/bin/env bash
# The Debian package of this build: cpack makes it, dpkg -x unpacks it into a scratch root.
# Its control file names the package of every library a program or module links; it holds
# the stripped programs, the screen libraries, man pages, documents, units and their user;
# the unpacked MVMON runs --version and --status on a board. Where lintian is installed it
# finds nothing to report.
set -euo pipefail
build=$(cd "$1" && pwd)
for tool in cpack dpkg-deb dpkg-shlibdeps readelf; do
  command -v "$tool" >/dev/null || { echo "deb: $tool missing (scripts/deps.sh installs dpkg-dev): skipped"; exit 77; }
done
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Packed for /usr, where make deb's release build puts it, so that lintian judges the layout
# a package has; the programs run from anywhere.
(cd "$build" && cpack -G DEB -B "$dir/out" -D CPACK_PACKAGING_INSTALL_PREFIX=/usr >"$dir/cpack.log" 2>&1) ||
  { cat "$dir/cpack.log"; fail "cpack"; }
deb=$(ls "$dir"/out/mvmon_*_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no mvmon_<version>_<arch>.deb: $(ls "$dir/out")"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libmosquitto1 libmicrohttpd12 libtinfo6; do
  grep -qw "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
grep -qw libasound2 <<<"$(dpkg-deb -f "$deb" Recommends)" || fail "Recommends lacks libasound2"

root="$dir/root"
dpkg-deb -x "$deb" "$root"
p="$root/usr"
for f in bin/MVMON bin/MVFRONT bin/bbs-sim lib/mvmon/mvmon-mqtt.so lib/mvmon/mvmon-serve.so \
  share/mvmon/MVMON.SLB share/mvmon/MVFRONT.SLB \
  share/man/man1/MVMON.1.gz share/man/man1/MVFRONT.1.gz share/man/man1/bbs-sim.1.gz \
  share/man/man5/MVMON.CFG.5.gz share/doc/mvmon/README.md share/doc/mvmon/copyright \
  share/doc/mvmon/changelog.gz lib/sysusers.d/mvmon.conf; do
  [ -f "$p/$f" ] || fail "$f not in the package"
done
units=$(dpkg-deb -c "$deb" | grep -c 'systemd/system/mvmon-\(watch\|serve\)@\.service$' || true)
[ "$units" = 2 ] || fail "the package holds $units of the 2 service units"
for program in MVMON MVFRONT bbs-sim; do
  ! readelf -S "$p/bin/$program" | grep -q '\.debug_info' || fail "$program is not stripped"
done

# Every library a program or module of the package links comes from a package it depends on.
owner() {
  local lib
  lib=$(ldconfig -p | awk -v s="$1" '$1 == s { print $NF; exit }')
  [ -n "$lib" ] || return 0
  dpkg -S "$lib" 2>/dev/null || dpkg -S "$(realpath "$lib")" 2>/dev/null || dpkg -S "${lib#/usr}" 2>/dev/null || true
}
for soname in $(find "$p" -type f \( -path '*/bin/*' -o -name '*.so' \) -exec readelf -d {} + 2>/dev/null |
  sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort -u); do
  pkg=$(owner "$soname" | head -1 | cut -d: -f1)
  [ -n "$pkg" ] || fail "no package holds $soname"
  grep -qw -- "$pkg" <<<"$depends" || fail "Depends lacks $pkg, which holds $soname: $depends"
done

[ "$("$p/bin/MVMON" --version)" = "MVMON 2.16" ] || fail "unpacked MVMON --version"
"$p/bin/bbs-sim" init "$dir/board" --nodes 3 >/dev/null
status=$(cd "$dir/board" && "$p/bin/MVMON" --status) || fail "unpacked MVMON --status: $status"
[ "$(grep -cE '^ *[123] ' <<<"$status")" = 3 ] || fail "--status shows no row for each of 3 nodes: $status"

if command -v lintian >/dev/null; then
  report=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v '^running with root privileges' || true)
  [ -z "$report" ] || fail "lintian: $report"
else
  echo "deb: lintian not installed, the package's lintian check skipped"
fi
echo "deb: ok ($(basename "$deb"))"
