#!/usr/bin/env bash
# Takes the README's screenshot: the scheduler with a sample schedule, in a
# real window under Xvfb, written to docs/screenshot.png.
#
# usage: scripts/screenshot.sh [BUILD_DIR] [OUTPUT]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case $build in /*) ;; *) build="$root/$build" ;; esac
# write_schedule and sample-channels.sh take planora-tables from the same build.
export PLANORA_BUILD=$build
output=${2:-$root/docs/screenshot.png}
source "$root/scripts/lib/schedule.sh"
source "$root/scripts/lib/xvfb.sh"
if ! command -v import >/dev/null; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get install -y -q --no-install-recommends imagemagick
fi

tmp=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$tmp"' EXIT
mkdir -p "$tmp/work" "$(dirname "$output")"
"$root/scripts/sample-channels.sh" > "$tmp/work/canali.txt"
printf 'Film stasera su RAI1\r\nDocumentario domenica' > "$tmp/work/memo.txt"
write_schedule "$tmp/config/planora/registry.sqlite3" \
  attivazione3=-1 nomempg3=film tempstart3=21:30:00 tempstop3=23:00:00 Csceltacanale3=RAI1 \
  attivazione1=-1 nomempg1=auto tempstart1=06:30:00 tempstop1=07:15:00 Csceltacanale1="SKYCinema 1" \
  attivazione11=-1 nomempg11=tg tempstart11=13:30:00 tempstop11=14:05:00 Csceltacanale11=RAI2 \
  attivazione12=-1 nomempg12=notte tempstart12=23:40:00 tempstop12=01:10:00 Csceltacanale12=La7 \
  attivazione7=-1 tempstart7=02:00:00 \
  attivazione8=-1 Edit1=batch_1.bat tempstart8=17:00:00

start_xvfb "$tmp"

(cd "$tmp/work" && XDG_CONFIG_HOME="$tmp/config" LC_ALL=C DISPLAY="$display" exec "$build/scheduler/planora" 2>"$tmp/stderr") &
pid=$!
window=""
for _ in $(seq 200); do
  window=$(xwininfo -display "$display" -root -tree 2>/dev/null | awk '/"Vidmora Scheduler/ {print $1; exit}')
  [ -n "$window" ] && break
  sleep 0.05
done
[ -n "$window" ] || { echo "the window did not appear" >&2; cat "$tmp/stderr" >&2; exit 1; }
sleep 1.5  # let it draw
import -display "$display" -window "$window" "$output"
kill -TERM "$pid"
wait "$pid" || true
echo "wrote $output"
