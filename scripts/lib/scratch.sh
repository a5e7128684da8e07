# Sourced by the scripts that run planora.exe under Wine by hand (the
# screenshot and the figures), after xvfb.sh and wine.sh.
#
# make_scratch NAME
#   Makes the run's temporary folder, NAME.XXXXXX in $TMPDIR (or /tmp), as
#   $tmp, and cleans up when the script ends, interrupted or not: it ends the
#   script's background jobs, the Wine prefix's processes (wine_end_prefix)
#   and the Xvfb server of scratch_display, then removes the folder.
# scratch_display [SCREEN]
#   Starts Xvfb (start_xvfb, with SCREEN) with its files in $tmp, forgetting
#   any display of the caller's, and exports DISPLAY for it.

make_scratch() {
  tmp=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
  xvfb_pid=""
  trap scratch_finish EXIT
  trap 'exit 1' INT TERM  # so that an interrupted run cleans up too
}

scratch_finish() {
  kill $(jobs -p) 2>/dev/null || true
  wine_end_prefix
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$tmp"
}

scratch_display() {
  unset DISPLAY WAYLAND_DISPLAY
  start_xvfb "$tmp" "${1:-}"
  xvfb_pid=$!
  export DISPLAY=$display
}
