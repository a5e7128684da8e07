#!/usr/bin/env bash
# Takes the README's screenshot of planora.exe: the native Windows program
# under Wine, with the same sample schedule as scripts/screenshot.sh, on an
# Xvfb display and in a fresh Wine prefix of its own (removed at the end),
# written to docs/screenshot-windows.png.
#
# usage: scripts/screenshot-windows.sh [WINDOWS_BUILD] [LINUX_BUILD] [OUTPUT] [DPI]
#   WINDOWS_BUILD holds scheduler/planora.exe (default build-windows);
#   LINUX_BUILD holds scheduler/planora-tables (default build), through which
#   the schedule and the channel list come from the program's own tables;
#   DPI is the screen's density (the prefix's LogPixels, default 96): at 144,
#   scripts/screenshot-windows.sh build-windows build docs/screenshot-windows-144dpi.png 144
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
absolute() { case $1 in /*) echo "$1" ;; *) echo "$root/$1" ;; esac; }
build=$(absolute "${1:-build-windows}")
PLANORA_BUILD=$(absolute "${2:-build}")
export PLANORA_BUILD
output=$(absolute "${3:-docs/screenshot-windows.png}")
dpi=${4:-96}
exe="$build/scheduler/planora.exe"
[ -f "$exe" ] || { echo "$exe is missing; build the Windows side first" >&2; exit 1; }
source "$root/scripts/lib/schedule.sh"
source "$root/scripts/lib/xvfb.sh"
source "$root/scripts/lib/wine.sh"
source "$root/scripts/lib/scratch.sh"
source "$root/scripts/lib/sample_schedule.sh"
if ! command -v import >/dev/null; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get install -y -q --no-install-recommends imagemagick
fi

make_scratch planora-screenshot-windows
mkdir -p "$(dirname "$output")"
write_sample_files "$tmp/work"

# A screen large enough for the window at its density.
scratch_display "$((1024 * dpi / 96))x$((768 * dpi / 96))x24"
# Italian settings, as the program's users have them: 24-hour times, as in
# the Qt screenshot.
wine_start_prefix "$tmp" it_IT.UTF-8
wine_store_schedule "${sample_schedule[@]}"
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1

(cd "$tmp/work" && exec wine "$exe" >/dev/null 2>"$tmp/stderr") &
window=""
for _ in $(seq 600); do
  window=$(xwininfo -root -tree 2>/dev/null | awk '/"Vidmora Scheduler/ {print $1; exit}')
  [ -n "$window" ] && break
  sleep 0.05
done
[ -n "$window" ] || { echo "the window did not appear" >&2; cat "$tmp/stderr" >&2; exit 1; }
sleep 2  # let it draw
import -window "$window" "$output"
echo "wrote $output"
