#!/usr/bin/env bash
# planora-remote's connections shared between peers, measured: the server in
# a network namespace of its own, linked by veth pairs to three peers of the
# home network, each in a namespace of its own (wrk and slowhttptest cannot
# choose their source address):
#   - peer A: wrk with 64 connections asking GET /api/schedule (and then
#     with 16, a peer's share);
#   - peer B: slowhttptest slowloris (-H -c 1000), in the first run only;
#   - peer C: a phone's client, a new connection a request, 10 a second,
#     whose latency (connect to the whole answer) is what is printed:
#     median, p99 and max, with the requests it got no answer to.
# The requests carry no session, so the server answers 401 from memory:
# what is measured is the way to an answer, not planora's.
#
# usage: sudo bench/remote_fairness.sh [BUILD_DIR] [SECONDS]   (defaults: build, 20)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case $build in /*) ;; *) build="$root/$build" ;; esac
seconds=${2:-20}
[ "$(id -u)" = 0 ] || { echo "network namespaces need root" >&2; exit 2; }
for program in ip wrk slowhttptest; do
  command -v "$program" > /dev/null || { echo "missing $program (scripts/install-deps.sh all)" >&2; exit 2; }
done
[ -x "$build/remote/programs/planora-remote" ] || { echo "missing $build/remote/programs/planora-remote" >&2; exit 2; }

tag=pf$$
server=${tag}s
tmp=$(mktemp -d)
cleanup() {
  kill $(jobs -p) 2> /dev/null || true
  wait 2> /dev/null || true
  for ns in "$server" "${tag}a" "${tag}b" "${tag}c"; do ip netns del "$ns" 2> /dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT
ip netns add "$server"
ip -n "$server" link set lo up
# Peer N at 10.77.N.2, the server's end of its link at 10.77.N.1.
n=0
for peer in a b c; do
  n=$((n + 1))
  ip netns add "$tag$peer"
  ip link add "$tag$peer" type veth peer name "${tag}${peer}p"
  ip link set "$tag$peer" netns "$server"
  ip link set "${tag}${peer}p" netns "$tag$peer"
  ip -n "$server" address add "10.77.$n.1/24" dev "$tag$peer"
  ip -n "$tag$peer" address add "10.77.$n.2/24" dev "${tag}${peer}p"
  ip -n "$server" link set "$tag$peer" up
  ip -n "$tag$peer" link set "${tag}${peer}p" up
done

mkdir -p "$tmp/config" "$tmp/state" "$tmp/runtime"
chmod 700 "$tmp/runtime"
ip netns exec "$server" env XDG_CONFIG_HOME="$tmp/config" XDG_STATE_HOME="$tmp/state" XDG_RUNTIME_DIR="$tmp/runtime" \
  "$build/remote/programs/planora-remote" --port 0 --no-browser > "$tmp/remote.out" 2> "$tmp/remote.err" &
for _ in $(seq 500); do
  grep -q $'\n' "$tmp/remote.out" 2> /dev/null && break
  sleep 0.01
done
line=$(head -n 1 "$tmp/remote.out")
[[ $line =~ ^http://127\.0\.0\.1:([0-9]+)/ ]] || { echo "planora-remote did not start: $(cat "$tmp/remote.err")" >&2; exit 1; }
port=${BASH_REMATCH[1]}
sleep 1 # the links carry their first packets

# The phone's client: COUNT requests, a tenth of a second apart.
phone() {
  ip netns exec "${tag}c" /usr/bin/python3 - "$port" "$(($1 * 10))" << 'PHONE'
import socket, statistics, sys, time
port, count = int(sys.argv[1]), int(sys.argv[2])
request = ("GET /api/schedule HTTP/1.1\r\nHost: 10.77.3.1:%d\r\nConnection: close\r\n\r\n" % port).encode()
times, missed = [], 0
for _ in range(count):
    start = time.monotonic()
    try:
        with socket.create_connection(("10.77.3.1", port), timeout=2) as s:
            s.sendall(request)
            answer = b""
            while True:
                data = s.recv(4096)
                if not data:
                    break
                answer += data
        if answer.startswith(b"HTTP/1.1 401"):
            times.append((time.monotonic() - start) * 1000)
        else:
            missed += 1
    except OSError:
        missed += 1
    time.sleep(max(0, 0.1 - (time.monotonic() - start)))
times.sort()
p99 = times[min(len(times) - 1, int(len(times) * 0.99))] if times else float("nan")
print("  phone (10.77.3.2): n=%d  median %.2f ms  p99 %.2f ms  max %.2f ms  unanswered %d"
      % (len(times), statistics.median(times) if times else float("nan"), p99, max(times, default=float("nan")), missed))
PHONE
}

# run CONNECTIONS yes|no: wrk with CONNECTIONS, beside the slowloris or not.
run() {
  local connections=$1 slowloris=$2 attack=
  if [ "$slowloris" = yes ]; then
    ip netns exec "${tag}b" slowhttptest -H -c 1000 -r 500 -i 5 -p 3 -l $((seconds + 10)) \
      -u "http://10.77.2.1:$port/api/schedule" > "$tmp/slowhttptest.txt" 2>&1 &
    attack=$!
    sleep 3 # its connections opened
  fi
  ip netns exec "${tag}a" wrk -t 2 -c "$connections" -d "${seconds}s" --latency "http://10.77.1.1:$port/api/schedule" \
    > "$tmp/wrk.txt" 2>&1 &
  local wrk=$!
  phone "$seconds"
  wait "$wrk" || true
  echo "  wrk (10.77.1.2): $(grep -E 'Requests/sec' "$tmp/wrk.txt" | tr -s ' ')  $(grep -E '^ +99%' "$tmp/wrk.txt" | tr -s ' ' | sed 's/^ /p99 /')"
  grep -E 'Non-2xx|Socket errors' "$tmp/wrk.txt" | sed 's/^/  wrk: /' || true
  if [ -n "$attack" ]; then
    kill "$attack" 2> /dev/null || true
    wait "$attack" 2> /dev/null || true
  fi
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "wrk (64 connections) beside slowhttptest slowloris (-H -c 1000) from another peer, over $seconds s:"
run 64 yes
echo "wrk (64 connections) alone, over $seconds s:"
run 64 no
# Past its share (16) a peer's new connections take the places of its own
# idle ones, so 64 connections mostly replace each other: within the share,
# wrk's rate is the server's.
echo "wrk (16 connections, a peer's share) beside the slowloris, over $seconds s:"
run 16 yes
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
