#!/usr/bin/env bash
# Builds the Debian package from a Linux build folder (default: build) and
# checks it: lintian finds no error, the desktop entries and the AppStream
# metainfo validate, the package holds exactly the files of
# packaging/deb-contents.txt, planora-remote runs from it (--help) and the
# package depends on its libcrypto, and planora, unpacked into a temporary root
# (never installed into this machine), starts from the menu's wrapper in the
# working folder that the wrapper chooses (scripts/test-package-start.sh).
#
# usage: scripts/test-package.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case $build in /*) ;; *) build="$root/$build" ;; esac

fail() {
  echo "test-package: $*" >&2
  exit 1
}

tmp=$(mktemp -d "${TMPDIR:-/tmp}/planora-package.XXXXXX")
pid=""
finish() {
  if [ -n "$pid" ]; then
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap finish EXIT

echo "== the package"
rm -f "$build"/planora_*_amd64.deb
(cd "$build" && cpack -G DEB >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log" >&2; fail "cpack failed"; }
debs=("$build"/planora_*_amd64.deb)
[ -f "${debs[0]}" ] || fail "no planora_<version>_amd64.deb in $build"
deb=${debs[0]}
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"

echo "== lintian"
# Warnings are shown, errors fail the check.
status=0
lintian --fail-on error "$deb" >"$tmp/lintian.txt" 2>&1 || status=$?
grep -v 'running with root privileges' "$tmp/lintian.txt" || true
[ "$status" -eq 0 ] || fail "lintian reports errors (status $status)"

echo "== the files it holds"
# Mode, owner and path (and a link's target) of each entry; sizes and dates vary.
dpkg-deb -c "$deb" | awk '{ line = $1 " " $2; for (i = 6; i <= NF; i++) line = line " " $i; print line }' \
  >"$tmp/contents.txt"
expected="$root/packaging/deb-contents.txt"
# planora-wine-start.exe, and the notices of the run-time libraries linked into
# it, are packed when the build made it (it needs MinGW-w64).
if [ -f "$build/scheduler/planora-wine-start.exe" ]; then
  cp "$expected" "$tmp/expected.txt"
else
  grep -v -e 'planora-wine-start\.exe$' -e 'third-party-notices\.md$' "$expected" >"$tmp/expected.txt"
fi
diff -u "$tmp/expected.txt" "$tmp/contents.txt" || fail "the package's files differ from $expected"

mkdir "$tmp/root"
dpkg-deb -x "$deb" "$tmp/root"
share="$tmp/root/usr/share"
echo "== desktop entry and metainfo"
desktop-file-validate "$share/applications/planora.desktop" || fail "desktop-file-validate rejects the entry"
desktop-file-validate "$share/applications/planora-remote.desktop" ||
  fail "desktop-file-validate rejects planora-remote's entry"
# planora-remote's entry opens a terminal, where its login line shows and
# where closing the window stops it.
grep -qx 'Terminal=true' "$share/applications/planora-remote.desktop" ||
  fail "planora-remote's entry does not run it in a terminal"
grep -qx 'Exec=/usr/bin/planora-remote' "$share/applications/planora-remote.desktop" ||
  fail "planora-remote's entry does not start /usr/bin/planora-remote"
appstreamcli validate --no-net "$share"/metainfo/*.metainfo.xml || fail "appstreamcli rejects the metainfo"
# bin/planora leads to the program beside its Wine helper.
[ "$(readlink -f "$tmp/root/usr/bin/planora")" = "$tmp/root/usr/libexec/planora/planora" ] ||
  fail "usr/bin/planora does not lead to usr/libexec/planora/planora"
cmp -s "$share/planora/canali.txt" <("$build/scheduler/planora-tables" channels) ||
  fail "the shipped canali.txt is not the built-in channel list"

echo "== planora-remote"
# It runs from the package (its libraries found), and the package depends on
# libcrypto's, which dpkg-shlibdeps names.
"$tmp/root/usr/bin/planora-remote" --help >"$tmp/remote-help.txt" || fail "planora-remote --help fails"
grep -q '^usage: planora-remote ' "$tmp/remote-help.txt" || fail "planora-remote --help prints no usage"
dpkg-deb -f "$deb" Depends | grep -qE '(^|, )libssl3' || fail "the package does not depend on libssl3"

echo "== planora started from the menu's wrapper"
"$root/scripts/test-package-start.sh" "$tmp/root" "$build" || fail "the menu's wrapper fails its checks"

echo "test-package: all checks passed"
