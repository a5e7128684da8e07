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
source "$root/scripts/lib/sample_schedule.sh"
if ! command -v import >/dev/null; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get install -y -q --no-install-recommends imagemagick
fi

tmp=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$tmp"' EXIT
mkdir -p "$(dirname "$output")"
write_sample_files "$tmp/work"
write_schedule "$tmp/config/planora/registry.sqlite3" "${sample_schedule[@]}"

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
