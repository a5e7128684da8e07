#!/usr/bin/env bash
# Builds the Windows installer and the portable zip from the cross-build
# folder (default: build-windows) and checks them under Wine: a silent install
# puts the programs into C:\Program Files\planora and makes the planora
# folder inside the viewer's folder the working folder, with the sample
# channel list and no program or DLL; its Start menu shortcut starts the
# program from its folder in the working folder, where planora then starts
# the viewer at its second; an entry in Add/Remove Programs, with its size;
# the installer and the uninstaller carry planora's icon; the installer
# allows planora-remote.exe through Windows Firewall on the private profile
# with netsh, and the uninstaller removes the rule (Wine's netsh ignores
# every command: a stand-in that writes down its command lines takes its
# place in system32 for the run); a second install
# keeps the user's canali.txt; an install over the older layout, which put the
# programs into the working folder, removes them from there, keeps the data
# and points the Startup shortcut at the program's folder; the uninstaller removes the
# program and keeps the user's canali.txt and memo.txt; the zip holds the same
# files. While planora.exe or planora-remote.exe runs, the installer and the
# uninstaller change nothing and ask (for planora.exe, shown: in Windows'
# display language) to end it.
#
# scripts/test-windows.sh runs it in its own fresh Wine prefix (WINEPREFIX)
# and display, after the tests.
#
# usage: scripts/test-windows-package.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-windows}
case $build in /*) ;; *) build="$root/$build" ;; esac

fail() {
  echo "test-windows-package: $*" >&2
  exit 1
}
[ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX/drive_c" ] ||
  fail "needs the Wine prefix that scripts/test-windows.sh makes (WINEPREFIX)"

source "$root/scripts/lib/wine.sh"

tmp=$(mktemp -d "${TMPDIR:-/tmp}/planora-setup.XXXXXX")
# Wine's netsh.exe, replaced by the stand-in below for the run, comes back
# at the end, in a prefix that is kept as well.
system32="$WINEPREFIX/drive_c/windows/system32"
cp "$system32/netsh.exe" "$tmp/netsh.exe.wine"
finish() {
  cp "$tmp/netsh.exe.wine" "$system32/netsh.exe" && rm -f "$system32/netsh.log"
  rm -rf "$tmp"
}
trap finish EXIT

echo "== the installer and the zip"
rm -f "$build"/planora-*-setup.exe "$build"/planora-*-win64.zip
(cd "$build" && cpack -G "NSIS;ZIP" >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log" >&2; fail "cpack failed"; }
setups=("$build"/planora-*-setup.exe)
zips=("$build"/planora-*-win64.zip)
setup=${setups[0]}
zip=${zips[0]}
[ -f "$setup" ] || fail "no planora-<version>-setup.exe in $build"
[ -f "$zip" ] || fail "no planora-<version>-win64.zip in $build"
echo "$(basename "$setup"): $(stat -c %s "$setup") bytes"
echo "$(basename "$zip"): $(stat -c %s "$zip") bytes"
for program in scheduler/planora.exe scheduler/planora.com beeper/beeper.exe remote/programs/planora-remote.exe; do
  echo "$(basename "$program"): $(stat -c %s "$build/$program") bytes"
done
# planora.exe stays small. Linked statically, one use of a heavy part of the
# C++ library weighs a lot: std::filesystem alone brings every locale facet
# and the iostreams in, a megabyte.
planora_bytes=$(stat -c %s "$build/scheduler/planora.exe")
[ "$planora_bytes" -le $((600 * 1024)) ] || fail "planora.exe is $planora_bytes bytes, more than 600 KiB"

# The viewer's folder, planora's working folder inside it and the program's
# folder, seen from both sides.
viewer='C:\TV\Vidmora'
folder_windows="$viewer\\planora"
folder="$WINEPREFIX/drive_c/TV/Vidmora/planora"
install_windows='C:\Program Files\planora'
install="$WINEPREFIX/drive_c/Program Files/planora"
programs="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
# The all-users Startup folder, as Wine names it.
startup="$programs/StartUp"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\planora'
program_files="README.txt THIRD-PARTY-NOTICES.txt beeper.exe planora-remote.exe planora.com planora.exe"

# run_setup: runs the installer silently into the viewer's folder.
run_setup() {
  timeout 300 wine "$setup" /S "/D=$viewer" || fail "the silent install failed (status $?)"
}
# Wine runs its own netsh.exe whatever the file in system32 holds, unless
# told to take the file ("native"); the installers' children inherit this.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}netsh.exe=n"
# run_uninstaller: runs the uninstaller silently in place (_?=), so that it
# ends only when done. _?= comes last and without quotes, though the folder
# holds a space; wine would quote it as one argument, so a batch file gives
# cmd the command line as it stands (cmd waits for it and hands on its
# status).
run_uninstaller() {
  printf '@"%s\\Uninstall.exe" /S _?=%s\r\n@exit /b %%ERRORLEVEL%%\r\n' "$install_windows" "$install_windows" \
    >"$tmp/uninstall.bat"
  timeout 300 wine cmd /c "$(winepath -w "$tmp/uninstall.bat")"
}
# icon_sizes FILE: the widths of the program's first icon group.
icon_sizes() {
  wrestool -x -t 14 "$1" -o "$tmp/group.ico" && icotool -l "$tmp/group.ico" | sed 's/.*--width=\([0-9]*\).*/\1/' | tr '\n' ' ' | sed 's/ $//'
}
files_in() {
  (cd "$1" && ls -A | sort | tr '\n' ' ' | sed 's/ $//')
}

wait_for_window() {
  local _
  for _ in $(seq 1200); do
    xwininfo -root -tree 2>/dev/null | grep -qF "\"$1\"" && return 0
    sleep 0.05
  done
  return 1
}
window_closed() {
  local _
  for _ in $(seq 1200); do
    xwininfo -root -tree 2>/dev/null | grep -qF "\"$1" || return 0
    sleep 0.05
  done
  return 1
}

# start_through_shortcut: with a stand-in for the viewer beside the working
# folder, starts planora through the Start menu shortcut, as a user does,
# sets a recording due a few seconds on through planora.com, and checks that
# the viewer started at the recording's second, which it does only where the
# shortcut's "Start in" is the working folder (planora starts ../Vidmora.exe);
# then disarms the recording and ends planora.
start_through_shortcut() {
  local viewer_unix="$folder/../Vidmora.exe" due stop history pid _
  cp "$build/tests/scheduler/win32/viewer_recorder.exe" "$viewer_unix"
  rm -f "$folder/../Vidmora.log"
  history=$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Local/planora/history.log' | head -n1)
  [ -z "$history" ] || rm -f "$history"
  mkdir "$tmp/store"
  (cd "$tmp/store" && wine "$build/tests/scheduler/win32/store_schedule.exe") || fail "store_schedule failed"
  due=$(date -d '+12 seconds' +%H:%M:%S)
  stop=$(date -d '+1 hour' +%H:%M:%S)
  wine "$install/planora.com" --set 3 armed=yes "start=$due" "stop=$stop" channel=RAI1 name=shortcut >/dev/null ||
    fail "planora.com --set failed"
  wine start "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\planora.lnk" || fail "wine start failed"
  wait_for_window "Vidmora Scheduler Giornaliero Esterno  - versione TEST 1.0" ||
    fail "planora.exe's window did not appear through the shortcut"
  for _ in $(seq 400); do
    [ -s "$folder/../Vidmora.log" ] && break
    sleep 0.05
  done
  [ -s "$folder/../Vidmora.log" ] || fail "planora started through the shortcut did not start the viewer at $due"
  history=$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Local/planora/history.log' | head -n1)
  # A start at its second ends in "started", without how late it came.
  tr -d '\r' <"${history:-/dev/null}" |
    grep -qE "^[0-9-]+ $due [+-][0-9]{4} slot 3 start \"\.\./Vidmora\.exe\" .* started\$" ||
    fail "the viewer's start was not at its second: $(cat "${history:-/dev/null}")"
  wine "$install/planora.com" --set 3 armed=no >/dev/null || fail "planora.com --set failed"
  pid=$(wine_pid planora.exe)
  [ -n "$pid" ] || fail "planora.exe started through the shortcut is not running"
  kill "$pid"
  window_closed "Vidmora Scheduler" || fail "planora.exe's window stayed after its end"
  rm -f "$viewer_unix" "$folder/../Vidmora.log" "$folder/memo.txt"
}
# check_shortcut LINK: LINK starts the program from its folder in the
# working folder.
check_shortcut() {
  local target start_in
  target=$("$root/scripts/lib/lnk_working_folder.py" --target "$1")
  [ "$target" = "$install_windows\\planora.exe" ] || fail "$1 starts '$target', not '$install_windows\\planora.exe'"
  start_in=$("$root/scripts/lib/lnk_working_folder.py" "$1")
  [ "$start_in" = "$folder_windows" ] || fail "$1 starts in '$start_in', not in '$folder_windows'"
}
# netsh_commands: the command lines that netsh.exe was started with since
# the last call, one a line; the stand-in writes them to netsh.log beside it.
netsh_commands() {
  tr -d '\r' <"$system32/netsh.log" 2>/dev/null || true
  rm -f "$system32/netsh.log"
}
remote_rule='name="planora-remote" program="C:\Program Files\planora\planora-remote.exe"'
netsh_delete="\"C:\\windows\\system32\\netsh.exe\" advfirewall firewall delete rule $remote_rule"
netsh_add="\"C:\\windows\\system32\\netsh.exe\" advfirewall firewall add rule name=\"planora-remote\" dir=in action=allow program=\"C:\\Program Files\\planora\\planora-remote.exe\" enable=yes profile=private protocol=TCP"
# no_programs_in FOLDER: FOLDER holds no program and no DLL.
no_programs_in() {
  local found
  found=$(cd "$1" && ls -A | grep -iE '\.(exe|com|dll)$' | tr '\n' ' ' || true)
  [ -z "$found" ] || fail "$1 holds programs: $found"
}

echo "== a silent install"
mkdir -p "$(dirname "$folder")"
cp "$build/tests/scheduler/win32/viewer_recorder.exe" "$system32/netsh.exe"
rm -f "$system32/netsh.log"
run_setup
commands=$(netsh_commands)
[ "$commands" = "$netsh_delete"$'\n'"$netsh_add" ] ||
  fail "the installer ran netsh as: '$commands', not as: '$netsh_delete' then '$netsh_add'"
[ "$(files_in "$install")" = "README.txt THIRD-PARTY-NOTICES.txt Uninstall.exe beeper.exe planora-remote.exe planora.com planora.exe" ] ||
  fail "the program folder holds: $(files_in "$install")"
[ "$(files_in "$folder")" = "canali.txt" ] || fail "the working folder holds: $(files_in "$folder")"
no_programs_in "$folder"
cmp -s "$folder/canali.txt" "$build/packaging/canali.txt" || fail "canali.txt is not the sample channel list"
cmp -s "$install/planora.exe" "$build/scheduler/planora.exe" || fail "planora.exe is not the one built"
cmp -s "$install/planora.com" "$build/scheduler/planora.com" || fail "planora.com is not the one built"
cmp -s "$install/beeper.exe" "$build/beeper/beeper.exe" || fail "beeper.exe is not the one built"
cmp -s "$install/planora-remote.exe" "$build/remote/programs/planora-remote.exe" ||
  fail "planora-remote.exe is not the one built"
for text in README.txt THIRD-PARTY-NOTICES.txt; do
  [ "$(grep -c $'\r$' "$install/$text")" = "$(wc -l <"$install/$text")" ] ||
    fail "$text has lines without CR LF"
done
[ -f "$programs/planora.lnk" ] || fail "no Start menu shortcut"
check_shortcut "$programs/planora.lnk"
remote_target=$("$root/scripts/lib/lnk_working_folder.py" --target "$programs/planora-remote.lnk") ||
  fail "no Start menu shortcut of planora-remote.exe"
[ "$remote_target" = "$install_windows\\planora-remote.exe" ] ||
  fail "the planora-remote shortcut starts '$remote_target', not '$install_windows\\planora-remote.exe'"
# The entry that asks the running planora-remote.exe for a fresh login line.
login_target=$("$root/scripts/lib/lnk_working_folder.py" --target "$programs/planora-remote login.lnk") ||
  fail "no Start menu shortcut of planora-remote --login"
[ "$login_target" = "$install_windows\\planora-remote.exe" ] ||
  fail "the planora-remote login shortcut starts '$login_target', not '$install_windows\\planora-remote.exe'"
[ ! -e "$startup/planora.lnk" ] || fail "a silent install made a Startup shortcut"
[ ! -e "$startup/planora-remote.lnk" ] || fail "a silent install made planora-remote's Startup shortcut"
wine reg query "$key" /v UninstallString >"$tmp/uninstall.txt" 2>&1 || fail "no Add/Remove Programs entry"
grep -qF "\"$install_windows\\Uninstall.exe\"" "$tmp/uninstall.txt" ||
  fail "the uninstall entry does not name $install_windows\\Uninstall.exe: $(cat "$tmp/uninstall.txt")"
estimated=$(wine reg query "$key" /v EstimatedSize 2>/dev/null | sed -n 's/.*REG_DWORD *0x\([0-9a-f]*\).*/\1/p')
[ -n "$estimated" ] || fail "the uninstall entry has no EstimatedSize"
# Files' sizes in KiB, as the installer sums them; du counts whole blocks.
size_kib=$(du -sk --apparent-size "$install" | cut -f1)
[ $((16#$estimated)) -gt $((size_kib / 2)) ] && [ $((16#$estimated)) -le $((size_kib + 8)) ] ||
  fail "EstimatedSize is $((16#$estimated)) KiB for a folder of $size_kib KiB"
sizes="16 20 24 32 40 48 64 256"
[ "$(icon_sizes "$setup")" = "$sizes" ] || fail "the installer's icon has the sizes $(icon_sizes "$setup")"
[ "$(icon_sizes "$install/Uninstall.exe")" = "$sizes" ] ||
  fail "the uninstaller's icon has the sizes $(icon_sizes "$install/Uninstall.exe")"
mkdir "$tmp/installed"
for file in $program_files; do cp "$install/$file" "$tmp/installed/"; done
cp "$folder/canali.txt" "$tmp/installed/"

echo "== planora started through the Start menu shortcut"
start_through_shortcut

echo "== a second install over the user's files"
printf 'RAI1\r\nMy channel\r\n' >"$folder/canali.txt"
printf 'Film stasera\r\n' >"$folder/memo.txt"
cp "$folder/canali.txt" "$folder/memo.txt" "$tmp/"
run_setup
cmp -s "$folder/canali.txt" "$tmp/canali.txt" || fail "the second install replaced the user's canali.txt"
cmp -s "$folder/memo.txt" "$tmp/memo.txt" || fail "the second install changed memo.txt"

echo "== an install over the older layout, which kept the programs in the working folder"
for file in planora.exe planora.com beeper.exe README.txt Uninstall.exe; do cp "$install/$file" "$folder/"; done
"$root/scripts/lib/old_shortcut.py" "$folder_windows\\planora.exe" "$folder_windows" >"$startup/planora.lnk"
[ "$("$root/scripts/lib/lnk_working_folder.py" --target "$startup/planora.lnk")" = "$folder_windows\\planora.exe" ] ||
  fail "the older layout's Startup shortcut does not read back"
run_setup
[ "$(files_in "$folder")" = "canali.txt memo.txt" ] || fail "after an install over the older layout the working folder holds: $(files_in "$folder")"
cmp -s "$folder/canali.txt" "$tmp/canali.txt" || fail "the install over the older layout replaced the user's canali.txt"
cmp -s "$folder/memo.txt" "$tmp/memo.txt" || fail "the install over the older layout changed memo.txt"
check_shortcut "$programs/planora.lnk"
check_shortcut "$startup/planora.lnk"
rm "$startup/planora.lnk"

echo "== the uninstaller"
# _?= runs it in place, so that it ends only when done; it cannot remove
# itself while it runs, which is NSIS's way.
netsh_commands >/dev/null
run_uninstaller || fail "the uninstaller failed (status $?)"
commands=$(netsh_commands)
[ "$commands" = "$netsh_delete" ] || fail "the uninstaller ran netsh as: '$commands', not as: '$netsh_delete'"
[ ! -e "$programs/planora-remote.lnk" ] || fail "the uninstaller left planora-remote's Start menu shortcut"
[ ! -e "$programs/planora-remote login.lnk" ] || fail "the uninstaller left planora-remote's login shortcut"
rm -f "$install/Uninstall.exe"
[ "$(files_in "$install")" = "" ] || fail "after the uninstaller the program folder holds: $(files_in "$install")"
[ "$(files_in "$folder")" = "canali.txt memo.txt" ] || fail "after the uninstaller the folder holds: $(files_in "$folder")"
cmp -s "$folder/canali.txt" "$tmp/canali.txt" || fail "the uninstaller changed canali.txt"
cmp -s "$folder/memo.txt" "$tmp/memo.txt" || fail "the uninstaller changed memo.txt"
[ ! -e "$programs/planora.lnk" ] || fail "the uninstaller left the Start menu shortcut"
if wine reg query "$key" >/dev/null 2>&1; then fail "the uninstaller left the Add/Remove Programs entry"; fi

echo "== the zip"
python3 - "$zip" "$tmp/installed" $program_files canali.txt <<'PYTHON' || fail "the zip differs from the installed files"
import sys, zipfile
archive, installed, names = sys.argv[1], sys.argv[2], sys.argv[3:]
with zipfile.ZipFile(archive) as z:
    files = sorted(n for n in z.namelist() if not n.endswith("/"))
    expected = sorted("planora/" + n for n in names)
    if files != expected:
        sys.exit(f"the zip holds {files}, not {expected}")
    for name in names:
        if z.read("planora/" + name) != open(f"{installed}/{name}", "rb").read():
            sys.exit(f"planora/{name} differs from the installed {name}")
PYTHON

echo "== a running planora.exe"
# It works from a folder of its own, so that the planora folder stays as the
# installer leaves it.
run_setup
mkdir "$tmp/work"
(cd "$tmp/work" && exec wine "$install/planora.exe" >/dev/null 2>&1) &
planora_pid=$!
wait_for_window "Vidmora Scheduler Giornaliero Esterno  - versione TEST 1.0" || fail "planora.exe's window did not appear"
rm "$install/README.txt"
status=0
timeout 300 wine "$setup" /S "/D=$viewer" || status=$?
[ "$status" = 2 ] || fail "a silent install beside a running planora.exe ended with $status, not 2"
[ ! -e "$install/README.txt" ] || fail "the install went on beside a running planora.exe"
status=0
run_uninstaller || status=$?
[ "$status" = 2 ] || fail "a silent uninstall beside a running planora.exe ended with $status, not 2"
[ -f "$install/planora.exe" ] || fail "the uninstaller went on beside a running planora.exe"
# Shown, the installer asks to end planora in Windows' display language.
for case in "it_IT.UTF-8:Installazione di planora" "C.UTF-8:planora Setup"; do
  (exec env LC_ALL="${case%%:*}" wine "$setup" >/dev/null 2>&1) &
  setup_pid=$!
  wait_for_window "${case#*:}" || fail "no question titled '${case#*:}' for LC_ALL=${case%%:*}"
  kill "$setup_pid"
  wait "$setup_pid" 2>/dev/null || true
  window_closed "${case#*:}" || fail "the installer's question stayed after its end"
done
kill "$planora_pid"
wait "$planora_pid" 2>/dev/null || true
window_closed "Vidmora Scheduler" || fail "planora.exe's window stayed after its end"

echo "== a running planora-remote.exe"
# A console program without a window: its file, which Windows keeps from
# being written while it runs, says that it runs.
(cd "$tmp/work" && exec wine "$install/planora-remote.exe" --port 0 --no-browser >/dev/null 2>&1) &
for _ in $(seq 200); do
  [ -n "$(wine_pid planora-remote.exe)" ] && break
  sleep 0.05
done
remote_pid=$(wine_pid planora-remote.exe)
[ -n "$remote_pid" ] || fail "planora-remote.exe did not start"
rm -f "$install/README.txt"  # gone since the install above stopped
status=0
timeout 300 wine "$setup" /S "/D=$viewer" || status=$?
[ "$status" = 2 ] || fail "a silent install beside a running planora-remote.exe ended with $status, not 2"
[ ! -e "$install/README.txt" ] || fail "the install went on beside a running planora-remote.exe"
status=0
run_uninstaller || status=$?
[ "$status" = 2 ] || fail "a silent uninstall beside a running planora-remote.exe ended with $status, not 2"
[ -f "$install/planora.exe" ] || fail "the uninstaller went on beside a running planora-remote.exe"
kill "$remote_pid"
for _ in $(seq 200); do
  [ -z "$(wine_pid planora-remote.exe)" ] && break
  sleep 0.05
done
run_uninstaller || fail "the uninstaller failed once planora.exe and planora-remote.exe ended"
[ ! -e "$install/planora.exe" ] || fail "the uninstaller left planora.exe once the programs ended"

echo "test-windows-package: all checks passed"
