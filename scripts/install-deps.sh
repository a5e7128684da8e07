#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need,
# asking apt only for the ones that are absent.
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang-format
  # make fuzz: clang, and libFuzzer (which clang only recommends)
  clang libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev sqlite3
  qt6-base-dev libgl-dev
  # the window's font (Liberation Sans), where its labels fit
  fonts-liberation2
  libasound2-dev
  locales
  tzdata faketime
  xvfb xauth x11-utils xdg-utils
  # the Debian package and its checks: CPack's DEB generator (dpkg-shlibdeps)
  # and the package's checkers
  dpkg-dev file lintian desktop-file-utils appstream python3
  # The keep-awake lock's end-to-end test: a private system bus (dbus-daemon,
  # and dbus-send to ask it) with a mock logind on it.
  dbus-daemon dbus-bin python3-dbusmock
  # the idle benches' bench/x_window.c
  libx11-dev
)
# The Windows build and planora-wine-start.exe (through which the scheduler
# starts Windows programs under Wine): a cross compiler, and Wine to run them
# and the Windows tests; NSIS for the Windows installer.
if [ "${PLANORA_WINDOWS:-1}" = 1 ]; then
  packages+=(g++-mingw-w64-x86-64-posix wine wine64 nsis)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
