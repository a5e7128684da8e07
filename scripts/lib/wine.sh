# Sourced by the scripts that run planora.exe under Wine by hand (the
# screenshot and the figures). Each uses a Wine prefix of its own, made afresh
# in its temporary folder: nothing of the user's ~/.wine is read or changed.
#
# wine_start_prefix DIR [LOCALE]
#   Makes a fresh prefix in DIR/prefix (exported as WINEPREFIX) and starts its
#   server and services. Wine runs quiet, without asking for Mono or Gecko,
#   in one known locale: LOCALE, by default C.UTF-8 (English, code page 1252,
#   as scripts/test-windows.sh runs it). Wine has its own locale data, so a
#   LOCALE such as it_IT.UTF-8 works without the system's locale installed.
# wine_end_prefix
#   Ends the Wine processes of that prefix only and removes the folder where
#   its server kept its socket. The caller removes DIR.
# wine_store_schedule [name=value ...]
#   Stores a whole schedule (all 61 values) under
#   HKEY_CURRENT_USER\Software\orvelia of the prefix, as write_schedule
#   (scripts/lib/schedule.sh) stores it for the Linux program: the values and
#   their names come from planora-tables of the Linux build in PLANORA_BUILD.
#   Times are "HH:MM:SS", which planora.exe reads in any locale whose time
#   separator is ":".
# wine_pid NAME...
#   The process id of the prefix's process of one of the NAMEs (planora.exe;
#   wineserver, or wineserver64 as Debian's is called), found by its name and
#   its WINEPREFIX; empty if none.

wine_start_prefix() {
  unset LANG LANGUAGE $(env | sed -n 's/^\(LC_[A-Z_]*\)=.*/\1/p')
  # Bash itself warns when the system lacks the locale; Wine does not need it.
  export LC_ALL="${2:-C.UTF-8}" 2>/dev/null
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEPREFIX="$1/prefix"
  mkdir -p "$WINEPREFIX"
  # One server for the whole run. The first program run in a new prefix sets
  # it up by itself (a separate "wineboot -i" would start a second service
  # manager, and ShellExecuteA would then wait 10 s for its RPC service).
  wineserver -p
  if ! wine cmd.exe /c exit >"$1/wine-start.log" 2>&1; then
    cat "$1/wine-start.log" >&2
    return 1
  fi
}

wine_end_prefix() {
  [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] || return 0
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  # The server's folder in /tmp is named after the prefix's device and inode.
  local server dir
  server=$(printf 'server-%x-%x' $(stat -c '%d %i' "$WINEPREFIX"))
  for dir in /tmp/.wine-"$(id -u)"/"$server" /tmp/wine-*/"$server"; do
    [ -d "$dir" ] || continue
    rm -rf "$dir"
    rmdir "$(dirname "$dir")" 2>/dev/null || true
  done
}

wine_store_schedule() {
  local folder="$WINEPREFIX/.."
  local db="$folder/schedule.sqlite3" reg="$folder/schedule.reg"
  rm -f "$db" "$db"-*
  write_schedule "$db" "$@"
  # The SQLite registry's rows into a REGEDIT4 file: every value a REG_SZ,
  # with backslashes and quotes escaped as regedit wants them.
  {
    printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\orvelia]\r\n'
    sqlite3 "$db" "SELECT '\"' || name || '\"=\"' ||
                          replace(replace(CAST(data AS TEXT), '\\', '\\\\'), '\"', '\\\"') || '\"'
                   FROM \"values\" WHERE key = 'Software\\orvelia' ORDER BY name;" | sed 's/$/\r/'
  } >"$reg"
  local rows
  rows=$(grep -c '^"' "$reg")
  if [ "$rows" -ne 61 ]; then
    echo "wine_store_schedule: $rows values instead of 61" >&2
    return 1
  fi
  (cd "$folder" && wine reg import schedule.reg >/dev/null 2>&1)
}

wine_pid() {
  local proc name names=""
  # The kernel keeps the first 15 bytes of a process's name (planora-remote.exe
  # is "planora-remote.").
  for name in "$@"; do names="$names ${name:0:15}"; done
  for proc in /proc/[0-9]*; do
    case "$names " in *" $(cat "$proc/comm" 2>/dev/null) "*) ;; *) continue ;; esac
    tr '\0' '\n' 2>/dev/null <"$proc/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
    basename "$proc"
    return 0
  done
}
