#!/usr/bin/env bash
# Starts the scheduler at every log-in: a desktop file in ~/.config/autostart
# that runs the built program in the project's working folder run/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$root/run"
[ -e "$root/run/canali.txt" ] || PLANORA_BUILD="$root/build" "$root/scripts/sample-channels.sh" > "$root/run/canali.txt" ||
  { rm -f "$root/run/canali.txt"; exit 1; }  # no empty list left behind
autostart="${XDG_CONFIG_HOME:-$HOME/.config}/autostart"
mkdir -p "$autostart"
cat > "$autostart/planora.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=VIDMORA SCHEDULER
Comment=Daily recording scheduler for the Vidmora TV viewer
Exec="$root/build/scheduler/planora"
Path=$root/run
Terminal=false
X-GNOME-Autostart-enabled=true
DESKTOP
echo "installed $autostart/planora.desktop"
