#!/usr/bin/env bash
# Renders docs/window.png, the picture the README and the AppStream metainfo
# show: the window after a real listing of /home/user/Documents/photo.jpg.
# That folder is made in a private mount namespace over /home (root needed,
# e.g. under sudo), so nothing is written to the real /home. Without root the
# sample goes into a private temporary folder, removed at the end, whose name
# the picture then shows: the published picture is made as root.
# Usage: tools/screenshot.sh [BUILD_DIR]
case ${1:-} in -h | --help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;; esac
set -euo pipefail
build=${1:-build}
out=$(realpath docs)/window.png
shot=$(realpath "$build/octaview-screenshot")
if [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null; then
  unshare -m sh -c 'mount -t tmpfs tmpfs /home && mkdir -p /home/user/Documents &&
    QT_QPA_PLATFORM=offscreen HOME=/home/user "$1" --folder /home/user/Documents "$2"' sh "$shot" "$out"
else
  # A folder of our own: a fixed name such as /tmp/Documents may be someone else's.
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  QT_QPA_PLATFORM=offscreen "$shot" --folder "$work/Documents" "$out"
fi
echo "wrote $out"
