#!/usr/bin/env bash
# Cross-builds (Release) the Windows side (core, Windows adapters, planora.exe,
# beeper.exe and their tests) with MinGW-w64 into build-windows and runs every
# test under Wine; then builds the installer and the portable zip and checks
# them there (scripts/test-windows-package.sh).
#
# Wine runs in a Wine prefix of its own, made afresh in a temporary folder and
# removed at the end, on a display of its own (Xvfb, for planora.exe's
# window): nothing of the user's ~/.wine or screen is read or changed. PLANORA_WINEPREFIX=<folder> names a prefix to use and keep
# instead, which saves setting it up (a few seconds) on later runs.
set -euo pipefail

cd "$(dirname "$0")/.."
build=build-windows
jobs=$(nproc)

# Release is the configuration that ships; warnings stop the build here.
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release -DPLANORA_WERROR=ON
cmake --build "$build" -j "$jobs"

# Wine on a display of its own, without its diagnostics, and without asking
# to install Mono or Gecko, which nothing here needs. The window tests run the
# real planora.exe, whose window needs the display.
unset DISPLAY WAYLAND_DISPLAY
source scripts/lib/xvfb.sh
xvfb_pid=""
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# One known locale (English, code page 1252) for every test that does not
# set its own; the locale tests set LC_ALL themselves.
unset LANG LANGUAGE $(env | sed -n 's/^\(LC_[A-Z_]*\)=.*/\1/p')
export LC_ALL=C.UTF-8

if [ -n "${PLANORA_WINEPREFIX:-}" ]; then
  mkdir -p "$PLANORA_WINEPREFIX"
  WINEPREFIX=$(cd "$PLANORA_WINEPREFIX" && pwd)
  keep_prefix=1
else
  WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/planora-wine.XXXXXX")
  keep_prefix=0
fi
export WINEPREFIX

finish() {
  # Ends the Wine processes of this prefix only, then the prefix itself and
  # the folder in /tmp where its server kept its socket, named after the
  # prefix's device and inode; then the display.
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ "$keep_prefix" = 1 ] && return
  local server
  server=$(printf 'server-%x-%x' $(stat -c '%d %i' "$WINEPREFIX"))
  rm -rf "$WINEPREFIX"
  for dir in /tmp/.wine-"$(id -u)"/"$server" /tmp/wine-*/"$server"; do
    [ -d "$dir" ] || continue
    rm -rf "$dir"
    rmdir "$(dirname "$dir")" 2>/dev/null || true
  done
}
trap finish EXIT
start_xvfb "$build"
xvfb_pid=$!
export DISPLAY=$display

# One Wine server for the whole run, and the prefix's services started now,
# with their output going to a log: a service started by the first test would
# hold that test's output pipe open, and CTest would wait for it to close.
# The first program run in a new prefix sets the prefix up by itself; running
# "wineboot -i" on top of that would start a second service manager, and COM
# (which ShellExecuteA uses) then waits 10 seconds for its RPC service.
wineserver -p
if ! wine cmd.exe /c exit >"$build/wine-start.log" 2>&1; then
  cat "$build/wine-start.log" >&2
  exit 1
fi
# A test that needs a window (ShellExecuteA does) starts the desktop's
# process, which inherits that test's output pipe and stays while other tests
# use the desktop: CTest then counts that test a few seconds longer. Nothing
# waits on it beyond that, since the desktop ends with the last test.

ctest --test-dir "$build" --output-on-failure -j "$jobs"

# The installer and the portable zip, installed and removed in this prefix.
scripts/test-windows-package.sh "$build"
