#!/usr/bin/env bash
# Wall-clock time of whole beeper runs, from start to exit.
#
#   bench/beeper_runtime.sh [--no-device] [BEEPER] [RUNS]
#
# BEEPER defaults to build/beeper/beeper, RUNS to 3. The program sounds
# through this machine's default ALSA device; --no-device points ALSA at a
# card that is not there, as on a machine without sound hardware. Each run
# also reports its exit code and how many bytes it wrote (always 0 expected).
set -euo pipefail

no_device=0
if [ "${1:-}" = "--no-device" ]; then
  no_device=1
  shift
fi
beeper=${1:-build/beeper/beeper}
runs=${2:-3}
[ -x "$beeper" ] || { echo "no beeper program at $beeper" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ "$no_device" = 1 ]; then
  printf 'defaults.pcm.card 99\ndefaults.ctl.card 99\n' >"$work/.asoundrc"
  export HOME="$work" XDG_CONFIG_HOME="$work/.config"
  unset ALSA_CONFIG_PATH
fi

times=()
for ((i = 1; i <= runs; i++)); do
  start=$(date +%s%N)
  rc=0
  "$beeper" </dev/null >"$work/out" 2>"$work/err" || rc=$?
  end=$(date +%s%N)
  ms=$(((end - start) / 1000000))
  times+=("$ms")
  echo "run $i: ${ms} ms, exit code $rc, output $(($(stat -c %s "$work/out") + $(stat -c %s "$work/err"))) bytes"
done

printf '%s\n' "${times[@]}" | sort -n | awk '
  { t[NR] = $1; sum += $1 }
  END { printf "runs %d: min %d ms, mean %.0f ms, max %d ms\n", NR, t[1], sum / NR, t[NR] }'
