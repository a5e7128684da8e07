#!/usr/bin/env bash
# Takes the README's screenshot of planora.exe: the native Windows program
# under Wine, with the same sample schedule as scripts/screenshot.sh, on an
# Xvfb display and in a fresh Wine prefix of its own (removed at the end),
# written to docs/screenshot-windows.png.
#
# usage: scripts/screenshot-windows.sh [WINDOWS_BUILD] [LINUX_BUILD] [OUTPUT]
#   WINDOWS_BUILD holds scheduler/planora.exe (default build-windows);
#   LINUX_BUILD holds scheduler/planora-tables (default build), through which
#   the schedule and the channel list come from the program's own tables.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
absolute() { case $1 in /*) echo "$1" ;; *) echo "$root/$1" ;; esac; }
build=$(absolute "${1:-build-windows}")
PLANORA_BUILD=$(absolute "${2:-build}")
export PLANORA_BUILD
output=$(absolute "${3:-docs/screenshot-windows.png}")
exe="$build/scheduler/planora.exe"
[ -f "$exe" ] || { echo "$exe is missing; build the Windows side first" >&2; exit 1; }
source "$root/scripts/lib/schedule.sh"
source "$root/scripts/lib/xvfb.sh"
source "$root/scripts/lib/wine.sh"
if ! command -v import >/dev/null; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get install -y -q --no-install-recommends imagemagick
fi

tmp=$(mktemp -d "${TMPDIR:-/tmp}/planora-screenshot-windows.XXXXXX")
xvfb_pid=""
finish() {
  kill $(jobs -p) 2>/dev/null || true
  wine_end_prefix
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap finish EXIT
trap 'exit 1' INT TERM  # so that an interrupted run cleans up too

mkdir -p "$tmp/work" "$(dirname "$output")"
"$root/scripts/sample-channels.sh" >"$tmp/work/canali.txt"
printf 'Film stasera su RAI1\r\nDocumentario domenica' >"$tmp/work/memo.txt"

unset DISPLAY WAYLAND_DISPLAY
start_xvfb "$tmp"
xvfb_pid=$!
export DISPLAY=$display
# Italian settings, as the program's users have them: 24-hour times, as in
# the Qt screenshot.
wine_start_prefix "$tmp" it_IT.UTF-8
wine_store_schedule \
  attivazione3=-1 nomempg3=film tempstart3=21:30:00 tempstop3=23:00:00 Csceltacanale3=RAI1 \
  attivazione1=-1 nomempg1=auto tempstart1=06:30:00 tempstop1=07:15:00 Csceltacanale1="SKYCinema 1" \
  attivazione11=-1 nomempg11=tg tempstart11=13:30:00 tempstop11=14:05:00 Csceltacanale11=RAI2 \
  attivazione12=-1 nomempg12=notte tempstart12=23:40:00 tempstop12=01:10:00 Csceltacanale12=La7 \
  attivazione7=-1 tempstart7=02:00:00 \
  attivazione8=-1 Edit1=batch_1.bat tempstart8=17:00:00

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
