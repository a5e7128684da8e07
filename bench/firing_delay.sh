#!/usr/bin/env bash
# Firing delay over a stretch of seconds, on an idle machine and with every
# core it may use kept busy by other processes. Under taskset it measures on
# the cores it is given: `taskset -c 0,1 bench/firing_delay.sh` as on a
# machine of two.
#
# usage: bench/firing_delay.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case $build in /*) ;; *) build="$root/$build" ;; esac
seconds=${2:-70}
harness="$build/bench/firing_delay"
viewer="$build/tests/scheduler/fake_viewer"

echo "== idle machine (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
"$harness" "$viewer" "$seconds"

echo "== every core busy ($(nproc))"
busy=()
for _ in $(seq "$(nproc)"); do
  timeout $((seconds + 10)) sh -c 'while :; do :; done' &
  busy+=($!)
done
"$harness" "$viewer" "$seconds"
kill "${busy[@]}" 2>/dev/null || true
echo "(load average at the end: $(cut -d' ' -f1-3 /proc/loadavg))"
