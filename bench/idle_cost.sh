#!/usr/bin/env bash
# Idle cost of the running scheduler: all fourteen slots armed, none due.
# Reports the CPU time used over a stretch of seconds (as a share of one
# core), the wake-ups (voluntary context switches of all its threads) per
# second, the resident memory, and the time from start to the window being
# shown, with the load average of the machine before and after.
#
# usage: bench/idle_cost.sh [BUILD_DIR] [SECONDS] [MODE]
#   MODE visible (default): under Xvfb, where the window really maps, shown
#          but not the active window (as while the user works in another
#          program; the active window's focused box would blink its caret);
#        minimised: under Xvfb, the window then asked to close, which the
#          close rule turns into a save and a minimise (there is no window
#          manager to iconify it otherwise);
#        offscreen: on Qt's offscreen platform, without a display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case $build in /*) ;; *) build="$root/$build" ;; esac
# write_schedule and sample-channels.sh take planora-tables from the same build.
export PLANORA_BUILD=$build
seconds=${2:-60}
mode=${3:-visible}
case $mode in visible | minimised | offscreen) ;; *) echo "unknown mode: $mode" >&2; exit 2 ;; esac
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

echo "mode: $mode; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
start_ns=$(date +%s%N)
if [ "$mode" = offscreen ]; then
  (cd "$tmp/work" && XDG_CONFIG_HOME="$tmp/config" LC_ALL=C QT_QPA_PLATFORM=offscreen \
    exec env -u DISPLAY -u WAYLAND_DISPLAY "$program") &
  pid=$!
else
  start_xvfb "$tmp"
  (cd "$tmp/work" && XDG_CONFIG_HOME="$tmp/config" LC_ALL=C DISPLAY="$display" exec "$program") &
  pid=$!
  until xwininfo -display "$display" -root -tree 2>/dev/null | grep -q '"Vidmora Scheduler'; do sleep 0.005; done
  shown_ns=$(date +%s%N)
  echo "start to window shown: $(( (shown_ns - start_ns) / 1000000 )) ms"
fi

# Past start-up, and past the 30 s after which Qt's pool threads that
# start-up used end: the figures are summed over the threads alive at both
# ends of the measurement.
sleep 35
if [ "$mode" != offscreen ]; then
  cc -O2 -o "$tmp/x_window" "$root/bench/x_window.c" -lX11
  DISPLAY="$display" "$tmp/x_window" unfocus
fi
if [ "$mode" = minimised ]; then
  window=$(xwininfo -display "$display" -root -tree | awk '/"Vidmora Scheduler/ {print $1; exit}')
  DISPLAY="$display" "$tmp/x_window" close "$window"
fi
sleep 2  # past the save and the minimise
# Nanoseconds on a CPU, summed over the program's threads (schedstat is
# exact where the stat file's clock ticks are 10 ms samples), and the
# voluntary context switches: each is a wake-up after a wait.
cpu() { cat /proc/"$pid"/task/*/schedstat | awk '{sum += $1} END {printf "%d", sum}'; }
wakeups() { cat /proc/"$pid"/task/*/status | awk '/^voluntary_ctxt_switches/ {sum += $2} END {printf "%d", sum}'; }
threads=$(ls /proc/"$pid"/task | sort | tr '\n' ' ')
before=$(cpu)
woken=$(wakeups)
sleep "$seconds"
after=$(cpu)
woken=$(( $(wakeups) - woken ))
[ "$threads" = "$(ls /proc/"$pid"/task | sort | tr '\n' ' ')" ] ||
  echo "warning: threads came or went during the measurement; the figures miss theirs"
echo "threads: $(wc -w <<<"$threads")"
used_us=$(( (after - before) / 1000 ))
echo "CPU over ${seconds} s: $(awk -v u="$used_us" 'BEGIN{printf "%.1f", u / 1000}') ms = $(awk -v u="$used_us" -v s="$seconds" 'BEGIN{printf "%.4f", u / (s * 10000)}')% of a core"
echo "wake-ups: $woken = $(awk -v w="$woken" -v s="$seconds" 'BEGIN{printf "%.2f", w / s}') a second"
grep -E 'VmRSS|VmHWM' "/proc/$pid/status"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
kill -TERM "$pid"
wait "$pid" || true
