#!/usr/bin/env bash
# planora-remote's figures, with the real planora running on Qt's offscreen
# platform (the fake viewer as its viewer) and planora-remote relaying to it:
#   - its resident memory at start and after the requests;
#   - its CPU time and wake-ups (voluntary context switches of all its
#     threads) over IDLE seconds with no client, before any client came and
#     again after the last one left: no timer should run while nobody asks;
#   - the latency of COUNT reads (GET /api/schedule) and COUNT writes (PUT
#     /api/slots/5, a new name each time, which the window saves; 120 at
#     most, four a second, within the pace allowed to a session), on one
#     kept-alive connection over loopback (build/bench/remote_latency).
#
# usage: bench/remote_bench.sh [BUILD_DIR] [COUNT] [IDLE]   (defaults: build, 500, 10)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case $build in /*) ;; *) build="$root/$build" ;; esac
# write_schedule and sample-channels.sh take planora-tables from the same build.
export PLANORA_BUILD=$build
count=${2:-500}
idle=${3:-10}
source "$root/scripts/lib/schedule.sh"
for program in scheduler/planora remote/programs/planora-remote bench/remote_latency tests/scheduler/fake_viewer; do
  if [ ! -x "$build/$program" ]; then
    echo "missing $build/$program: build planora, planora-remote, remote_latency and fake_viewer" >&2
    exit 2
  fi
done

tmp=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$tmp"' EXIT
mkdir -p "$tmp/work" "$tmp/runtime" "$tmp/state"
chmod 700 "$tmp/runtime"
"$root/scripts/sample-channels.sh" >"$tmp/work/canali.txt"
cp "$build/tests/scheduler/fake_viewer" "$tmp/Vidmora.exe"
# Fourteen armed slots, none due within the run (03:33).
args=()
for s in $(seq 1 14); do args+=("attivazione$s=-1" "tempstart$s=03:33:3${s: -1}"); done
for s in 1 2 3 4 5 6 11 12 13 14; do args+=("tempstop$s=04:44:4${s: -1}"); done
write_schedule "$tmp/config/planora/registry.sqlite3" "${args[@]}"

# Both programs see the same user folders; no D-Bus system bus.
environment=(XDG_CONFIG_HOME="$tmp/config" XDG_STATE_HOME="$tmp/state" XDG_RUNTIME_DIR="$tmp/runtime"
  LC_ALL=C QT_QPA_PLATFORM=offscreen PLANORA_FAKE_LOG="$tmp/viewer.log"
  DBUS_SYSTEM_BUS_ADDRESS="unix:path=$tmp/no-system-bus")
(cd "$tmp/work" && exec env -u DISPLAY -u WAYLAND_DISPLAY "${environment[@]}" "$build/scheduler/planora") &
planora=$!
for _ in $(seq 500); do
  [ -n "$(find "$tmp/runtime" -type s 2>/dev/null)" ] && break
  sleep 0.01
done
[ -n "$(find "$tmp/runtime" -type s)" ] || { echo "planora did not start" >&2; exit 1; }

(cd "$tmp/work" && exec env "${environment[@]}" "$build/remote/programs/planora-remote" --port 0 --no-browser \
  >"$tmp/remote.out" 2>"$tmp/remote.err") &
remote=$!
for _ in $(seq 500); do
  grep -q $'\n' "$tmp/remote.out" 2>/dev/null && break
  sleep 0.01
done
line=$(head -n 1 "$tmp/remote.out")
[[ $line =~ ^http://127\.0\.0\.1:([0-9]+)/#(.+)$ ]] || { echo "planora-remote did not start: $(cat "$tmp/remote.err")" >&2; exit 1; }
port=${BASH_REMATCH[1]}
secret=${BASH_REMATCH[2]}

cpu() { cat /proc/"$remote"/task/*/schedstat | awk '{sum += $1} END {printf "%d", sum}'; }
wakeups() { cat /proc/"$remote"/task/*/status | awk '/^voluntary_ctxt_switches/ {sum += $2} END {printf "%d", sum}'; }
memory() { awk '/^VmRSS|^VmHWM/ {printf "%s %s kB  ", $1, $2} END {print ""}' "/proc/$remote/status"; }
# CPU and wake-ups over $idle seconds with no client.
measure_idle() {
  local threads before woken after
  threads=$(ls /proc/"$remote"/task | sort | tr '\n' ' ')
  before=$(cpu)
  woken=$(wakeups)
  sleep "$idle"
  after=$(cpu)
  woken=$(($(wakeups) - woken))
  [ "$threads" = "$(ls /proc/"$remote"/task | sort | tr '\n' ' ')" ] ||
    echo "warning: threads came or went during the measurement; the figures miss theirs"
  echo "  threads: $(wc -w <<<"$threads"); CPU over $idle s: $(awk -v n="$((after - before))" 'BEGIN{printf "%.3f", n / 1e6}') ms; wake-ups: $woken"
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
sleep 1
echo "planora-remote at start:        $(memory)"
echo "idle, before any client:"
measure_idle
"$build/bench/remote_latency" "$port" "$secret" "$count"
echo "planora-remote after $((count + (count < 120 ? count : 120) + 1)) requests: $(memory)"
sleep 1 # the connection's close is served
echo "idle, after the last client left:"
measure_idle
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
kill -TERM "$remote" "$planora"
wait "$remote" || true
