#!/usr/bin/env bash
# Starts the scheduler in the project's working folder run/, where it keeps
# its notes (memo.txt) and reads its channel list (canali.txt), and where the
# viewer is looked for one folder up, as "../Vidmora.exe".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case $build in /*) ;; *) build="$root/$build" ;; esac
mkdir -p "$root/run"
cd "$root/run"
[ -e canali.txt ] || PLANORA_BUILD=$build "$root/scripts/sample-channels.sh" > canali.txt ||
  { rm -f canali.txt; exit 1; }  # no empty list left behind
exec "$build/scheduler/planora"
