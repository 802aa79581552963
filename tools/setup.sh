#!/usr/bin/env bash
# Installs, with apt, whatever the build, the program and its tests need and
# this machine lacks. Uses sudo only when not run as root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  fonts-liberation
  # the help window (QtHelp, its SQLite plugin) and qhelpgenerator, which builds the help
  qt6-tools-dev qt6-documentation-tools libqt6sql6-sqlite
  xdg-utils
  # end-to-end tests and screenshots: a real X server, a window manager, real input
  xvfb xauth openbox xdotool x11-utils
  # fuzz targets: clang with libFuzzer and the sanitizer run-times
  clang-14 libclang-rt-14-dev
  # install rules and their checks, the Debian package
  dpkg-dev desktop-file-utils appstream librsvg2-bin man-db
  # benchmarks
  xxd time
  # the long run (make soak) decodes listings in Python
  python3
)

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
