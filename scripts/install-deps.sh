#!/usr/bin/env bash
# Installs the Debian packages that planora needs, asking apt only for the
# ones that are absent.
#
# usage: scripts/install-deps.sh [run|all]
#   run  what building and running the scheduler need (make run)
#   all  that, and what the tests, the benches, the fuzz targets and the
#        packages need besides (make test; the default)
set -euo pipefail
what=${1:-all}
case $what in run | all) ;; *) echo "usage: $0 [run|all]" >&2; exit 2 ;; esac

# Building and running planora and planora-tables.
packages=(
  build-essential cmake pkg-config
  libsqlite3-dev
  qt6-base-dev libgl-dev
  # the window's font (Liberation Sans), where its labels fit
  fonts-liberation2
  libasound2-dev
  # the local time of day that the schedule fires on
  tzdata
  # "Edit lista canali", and the run-file actions' documents: the desktop's opener
  xdg-utils
  # the Qt window's font, metric-compatible with the design's Arial
  fonts-liberation2
  # planora's icon, drawn from packaging/planora.svg at build time
  librsvg2-bin
  # the schedule as JSON (planora --list --json, planora-remote), header-only
  nlohmann-json3-dev
  # planora-remote: HTTP with Boost.Beast over Asio (header-only), SHA-256 from libcrypto
  libboost1.81-dev libssl-dev
)
# planora-wine-start.exe, through which the scheduler starts Windows programs
# (the viewer is one) under Wine: a cross compiler, and Wine to run them.
if [ "${PLANORA_WINDOWS:-1}" = 1 ]; then
  packages+=(g++-mingw-w64-x86-64-posix wine wine64)
  # the Windows programs' icon file, made of the pictures of planora.svg
  packages+=(icoutils)
fi

if [ "$what" = all ]; then
  packages+=(
    clang-format
    # make fuzz: clang, and libFuzzer (which clang only recommends)
    clang libclang-rt-14-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    sqlite3
    locales
    faketime
    xvfb xauth x11-utils
    # the Debian package and its checks: CPack's DEB generator (dpkg-shlibdeps)
    # and the package's checkers
    dpkg-dev file lintian desktop-file-utils appstream python3
    # The keep-awake lock's and the notifications' end-to-end tests: a private
    # system or session bus (dbus-daemon, and dbus-send to ask it) with a mock
    # logind or notification service on it.
    dbus-daemon dbus-bin python3-dbusmock
    # the idle benches' bench/x_window.c
    libx11-dev
    # an independent decoder of planora-remote's QR codes in its tests
    zbar-tools
    # planora-remote's test of peers from another network namespace (as root):
    # ip, to make the namespace's link; slowhttptest, a peer's slowloris,
    # slow body and slow read beside another peer's client, and wrk, the
    # load beside it in bench/remote_fairness.sh
    iproute2 slowhttptest wrk
    # the phone page's tests in a real browser: Chromium driven by Selenium
    # (Debian's, for /usr/bin/python3), with its languages (an Italian
    # browser's 24-hour time pickers), and axe-core's check from npm
    chromium chromium-driver chromium-l10n python3-selenium
  )
  # npm, unless one came with another Node.js (NodeSource's nodejs brings
  # its own, and Debian's npm package cannot be installed beside it)
  command -v npm > /dev/null || packages+=(npm)
  # The Windows build's installer, and its tests run under Wine (above).
  if [ "${PLANORA_WINDOWS:-1}" = 1 ]; then
    packages+=(nsis)
  fi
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
