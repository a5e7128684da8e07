#!/usr/bin/env bash
# Prints a channel list with the 28 channels that the window offers before
# canali.txt is read (the last one empty), one a line, with CR LF: the
# program's own list, through planora-tables in the build folder PLANORA_BUILD
# (default: build/ at the project's root).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tables="${PLANORA_BUILD:-$root/build}/scheduler/planora-tables"
[ -x "$tables" ] || { echo "sample-channels.sh: $tables is missing; build the project first" >&2; exit 1; }
exec "$tables" channels
