# Sourced by scripts that need a stored schedule.
#
# PLANORA_BUILD: the build folder that holds planora and, beside it,
# scheduler/planora-tables (default: build/ at the project's root). Scripts
# that take a build folder set it to theirs.
#
# write_schedule DB [name=value ...]
#   Stores a whole schedule in the SQLite registry file DB (creating it):
#   every one of the 61 values at the window's design value unless given,
#   times as 24-hour "HH:MM:SS" texts (the C locale's format). The values,
#   their names and the table layout come from the program itself, through
#   planora-tables; a name the schedule does not have is an error.
write_schedule() {
  local folder=${PLANORA_BUILD:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build}
  local tables="$folder/scheduler/planora-tables"
  if [ ! -x "$tables" ]; then
    echo "write_schedule: $tables is missing; build the project first" >&2
    return 1
  fi
  "$tables" write-schedule "$@"
}

# seconds_from_now N: the local time N seconds from now, as HH:MM:SS.
seconds_from_now() {
  date -d "@$(($(date +%s) + $1))" +%H:%M:%S
}
