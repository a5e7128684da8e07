# Sourced by scripts that need a stored schedule.
#
# write_schedule DB [name=value ...]
#   Stores a whole schedule in the SQLite registry file DB (creating it):
#   every one of the 61 values at the window's design value unless given,
#   times as 24-hour "HH:MM:SS" texts (the C locale's format).
write_schedule() {
  local db=$1
  shift
  declare -A v
  local s
  for s in 1 2 3 4 5 6 11 12 13 14; do
    v[nomempg$s]=auto
    v[tempstop$s]=00:00:00
    v[Csceltacanale$s]=""
  done
  v[Csceltacanale1]="SKYCinema 1"
  v[Edit1]=click.aut
  v[Edit2]=runpva
  v[Edit3]=rasdialdisco.bat
  for s in $(seq 1 14); do
    v[tempstart$s]=00:00:00
    v[attivazione$s]=0
  done
  local kv
  for kv in "$@"; do v[${kv%%=*}]=${kv#*=}; done

  mkdir -p -m 0700 "$(dirname "$db")"
  {
    echo "PRAGMA journal_mode=WAL;"
    echo "BEGIN;"
    echo "CREATE TABLE IF NOT EXISTS keys (path TEXT PRIMARY KEY COLLATE NOCASE);"
    echo "CREATE TABLE IF NOT EXISTS \"values\" (key TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL COLLATE NOCASE,"
    echo "  type INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY (key, name));"
    echo "INSERT OR IGNORE INTO keys VALUES ('Software'), ('Software\\orvelia');"
    local name value
    for name in "${!v[@]}"; do
      value=${v[$name]//\'/\'\'}
      echo "INSERT OR REPLACE INTO \"values\" VALUES ('Software\\orvelia', '$name', 1, CAST('$value' AS BLOB));"
    done
    echo "COMMIT;"
  } | sqlite3 "$db" >/dev/null
  chmod 0600 "$db"
}

# seconds_from_now N: the local time N seconds from now, as HH:MM:SS.
seconds_from_now() {
  date -d "@$(($(date +%s) + $1))" +%H:%M:%S
}
