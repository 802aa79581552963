#!/usr/bin/env bash
# Renders docs/window.png, the picture the README and the AppStream metainfo
# show: the window after a real listing of /home/user/Documents/photo.jpg.
# That folder is made in a private mount namespace over /home (root needed,
# e.g. under sudo), so nothing is written to the real /home; without root the
# sample goes to /tmp/Documents. Usage: tools/screenshot.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
out=$(realpath docs)/window.png
shot=$(realpath "$build/octaview-screenshot")
if [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null; then
  unshare -m sh -c 'mount -t tmpfs tmpfs /home && mkdir -p /home/user/Documents &&
    QT_QPA_PLATFORM=offscreen HOME=/home/user "$1" --folder /home/user/Documents "$2"' sh "$shot" "$out"
else
  rm -rf /tmp/Documents
  QT_QPA_PLATFORM=offscreen "$shot" --folder /tmp/Documents "$out"
  rm -rf /tmp/Documents
fi
echo "wrote $out"
