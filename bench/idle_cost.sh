#!/usr/bin/env bash
# Idle cost of the running scheduler: all fourteen slots armed, none due.
# Reports the CPU time used over a stretch of seconds (as a share of one core),
# the resident memory, and the time from start to the window being shown
# (under Xvfb, where the window really maps).
#
# usage: bench/idle_cost.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case $build in /*) ;; *) build="$root/$build" ;; esac
# write_schedule and sample-channels.sh take planora-tables from the same build.
export PLANORA_BUILD=$build
seconds=${2:-60}
program="$build/scheduler/planora"
source "$root/scripts/lib/schedule.sh"
source "$root/scripts/lib/xvfb.sh"

tmp=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$tmp"' EXIT
mkdir -p "$tmp/work"
"$root/scripts/sample-channels.sh" > "$tmp/work/canali.txt"

# Armed, due at 03:33:33 or so: never within the measurement unless run then.
args=()
for s in $(seq 1 14); do args+=("attivazione$s=-1" "tempstart$s=03:33:3${s: -1}"); done
for s in 1 2 3 4 5 6 11 12 13 14; do args+=("tempstop$s=04:44:4${s: -1}"); done
write_schedule "$tmp/config/planora/registry.sqlite3" "${args[@]}"

start_xvfb "$tmp"

start_ns=$(date +%s%N)
(cd "$tmp/work" && XDG_CONFIG_HOME="$tmp/config" LC_ALL=C DISPLAY="$display" exec "$program") &
pid=$!
until xwininfo -display "$display" -root -tree 2>/dev/null | grep -q '"Vidmora Scheduler'; do sleep 0.005; done
shown_ns=$(date +%s%N)
echo "start to window shown: $(( (shown_ns - start_ns) / 1000000 )) ms"

sleep 2  # past start-up
# Nanoseconds on a CPU, summed over the program's threads (schedstat is
# exact where the stat file's clock ticks are 10 ms samples).
cpu() { cat /proc/"$pid"/task/*/schedstat | awk '{sum += $1} END {printf "%d", sum}'; }
before=$(cpu)
sleep "$seconds"
after=$(cpu)
used_ms=$(( (after - before) / 1000000 ))
echo "CPU over ${seconds} s: ${used_ms} ms = $(awk -v u="$used_ms" -v s="$seconds" 'BEGIN{printf "%.3f", u / (s * 10)}')% of a core"
grep -E 'VmRSS|VmHWM' "/proc/$pid/status"
kill -TERM "$pid"
wait "$pid" || true
