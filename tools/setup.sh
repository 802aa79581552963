#!/usr/bin/env bash
# Installs, with apt, what this machine lacks. Uses sudo only when not run as
# root. Usage: setup.sh [build|test]
#   build (the default): what building, running and packaging need;
#   test: that, plus what only the test suite, the fuzz targets and the
#         benchmarks use (a virtual X server, clang, validators).
case ${1:-} in -h | --help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;; esac
set -euo pipefail
what=${1:-build}

build_packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # the help window (QtHelp, its SQLite plugin) and qhelpgenerator, which builds the help
  qt6-tools-dev qt6-documentation-tools libqt6sql6-sqlite
  # the main window's font (Liberation Sans, whose widths the layout was drawn for)
  # and the dialogs' (DejaVu Sans, fontconfig's sans-serif), as the package depends
  # on them; the listing opens in the editor through xdg-open; the Debian package
  fonts-liberation2 fonts-dejavu-core xdg-utils dpkg-dev
)
test_packages=(
  # end-to-end tests and screenshots: a real X server, a window manager, real input
  xvfb xauth openbox xdotool x11-utils
  # the text view's tests of wide characters and emoji: a CJK font, a colour emoji font
  fonts-wqy-microhei fonts-noto-color-emoji
  # the same run natively on Wayland: a headless compositor, Qt's Wayland
  # plugin, and the accessibility bus that drives the window there
  weston qt6-wayland dbus-daemon at-spi2-core python3-pyatspi
  # fuzz targets: clang with libFuzzer and the sanitizer run-times
  clang-14 libclang-rt-14-dev
  # checks of the install rules and the package's files
  desktop-file-utils appstream librsvg2-bin man-db lintian
  # the bash completions, typed into a real bash
  tmux
  # the documents folder an installed copy proposes the listing in
  xdg-user-dirs
  # the windows' looks under the desktop's other styles
  adwaita-qt6 qt6ct
  # benchmarks
  xxd time
  # the long run (make soak) decodes listings in Python
  python3
  # the listing is typed as text (file --mime-type)
  file
  # what a save must keep, read and set by the system's own tools (getfacl, getfattr)
  acl attr
)

case $what in
  build) packages=("${build_packages[@]}") ;;
  test) packages=("${build_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [build|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
