#!/usr/bin/env bash
# Builds the Debian package from a Linux build folder (default: build) and
# checks it: lintian finds no error, the desktop entry and the AppStream
# metainfo validate, the package holds exactly the files of
# packaging/deb-contents.txt, and planora, unpacked into a temporary root
# (never installed into this machine), starts from the menu's wrapper in the
# per-user working folder and saves when SIGTERM ends it.
#
# usage: scripts/test-package.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case $build in /*) ;; *) build="$root/$build" ;; esac
# write_schedule takes planora-tables from the same build.
export PLANORA_BUILD=$build
source "$root/scripts/lib/schedule.sh"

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
# planora-wine-start.exe is packed when the build made it (it needs MinGW-w64).
if [ -f "$build/scheduler/planora-wine-start.exe" ]; then
  cp "$expected" "$tmp/expected.txt"
else
  grep -v 'planora-wine-start\.exe$' "$expected" >"$tmp/expected.txt"
fi
diff -u "$tmp/expected.txt" "$tmp/contents.txt" || fail "the package's files differ from $expected"

mkdir "$tmp/root"
dpkg-deb -x "$deb" "$tmp/root"
share="$tmp/root/usr/share"
echo "== desktop entry and metainfo"
desktop-file-validate "$share/applications/planora.desktop" || fail "desktop-file-validate rejects the entry"
appstreamcli validate --no-net "$share"/metainfo/*.metainfo.xml || fail "appstreamcli rejects the metainfo"
# bin/planora leads to the program beside its Wine helper.
[ "$(readlink -f "$tmp/root/usr/bin/planora")" = "$tmp/root/usr/libexec/planora/planora" ] ||
  fail "usr/bin/planora does not lead to usr/libexec/planora/planora"
cmp -s "$share/planora/canali.txt" <("$build/scheduler/planora-tables" channels) ||
  fail "the shipped canali.txt is not the built-in channel list"

echo "== planora started from the menu's wrapper"
exec_line=$(sed -n 's/^Exec=//p' "$share/applications/planora.desktop")
start="$tmp/root$exec_line"
[ -x "$start" ] || fail "the desktop entry runs $exec_line, which the package lacks"

# A stored schedule, one value short: a save at the end writes it back. It
# arms a recording two hours ahead, whose wake time start-up writes.
registry="$tmp/config/planora/registry.sqlite3"
write_schedule "$registry" attivazione3=-1 tempstart3="$(seconds_from_now 7200)" \
  tempstop3="$(seconds_from_now 7260)" Csceltacanale3=RAI1
sqlite3 "$registry" "DELETE FROM \"values\" WHERE name = 'nomempg1';"

# run_wrapper FOLDER [NAME=value...]: starts the wrapper in the test's own
# home and XDG folders, on the offscreen platform, waits until planora runs
# in FOLDER, then until start-up has loaded the schedule: the first second
# after the load writes the armed recording's wake time into the next-wake
# file (before it, every slot is disarmed).
next_wake="$tmp/state/planora/next-wake"
run_wrapper() {
  local folder=$1
  shift
  rm -f "$next_wake"
  (cd "$tmp" && exec env -u PLANORA_HOME -u XDG_RUNTIME_DIR -u DISPLAY -u WAYLAND_DISPLAY \
    HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config" XDG_STATE_HOME="$tmp/state" \
    DBUS_SYSTEM_BUS_ADDRESS="unix:path=$tmp/no-system-bus" \
    QT_QPA_PLATFORM=offscreen LC_ALL=C "$@" "$start" 2>"$tmp/stderr.txt") &
  pid=$!
  local _
  for _ in $(seq 200); do
    [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$tmp/root/usr/libexec/planora/planora" ] && break
    sleep 0.05
  done
  [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$tmp/root/usr/libexec/planora/planora" ] ||
    { cat "$tmp/stderr.txt" >&2; fail "the wrapper did not start planora"; }
  [ "$(readlink "/proc/$pid/cwd")" = "$(readlink -f "$folder")" ] ||
    fail "planora runs in $(readlink "/proc/$pid/cwd"), not in $folder"
  for _ in $(seq 400); do
    [ -s "$next_wake" ] && break
    sleep 0.05
  done
  [ -s "$next_wake" ] || { cat "$tmp/stderr.txt" >&2; fail "planora wrote no wake time: start-up did not load"; }
}

# stop_planora: SIGTERM, and planora ends by itself after its save.
stop_planora() {
  kill -TERM "$pid"
  local _ status=""
  for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$pid" 2>/dev/null && fail "planora did not end on SIGTERM"
  wait "$pid" || status=$?
  pid=""
  [ -z "$status" ] || { cat "$tmp/stderr.txt" >&2; fail "planora ended with status $status"; }
}

# First use: the folder under XDG_DATA_HOME is made, with the channel list.
work="$tmp/data/planora"
run_wrapper "$work"
cmp -s "$work/canali.txt" "$share/planora/canali.txt" || fail "the wrapper did not write canali.txt"
stop_planora
[ -f "$work/memo.txt" ] || fail "no memo.txt after SIGTERM: no save"
[ "$(sqlite3 "$registry" "SELECT count(*) FROM \"values\" WHERE name = 'nomempg1';")" = 1 ] ||
  fail "the stored schedule was not saved on SIGTERM"

# A folder of the user's choice keeps the channel list that it holds.
chosen="$tmp/Vidmora/planora"
mkdir -p "$chosen"
printf 'RAI1\r\nMy channel\r\n' >"$chosen/canali.txt"
cp "$chosen/canali.txt" "$tmp/edited.txt"
run_wrapper "$chosen" PLANORA_HOME="$chosen"
stop_planora
cmp -s "$chosen/canali.txt" "$tmp/edited.txt" || fail "the wrapper replaced an existing canali.txt"
[ -f "$chosen/memo.txt" ] || fail "no memo.txt in PLANORA_HOME after SIGTERM"

echo "test-package: all checks passed"
