#!/usr/bin/env bash
# Starts the program from the build folder. Without a display, say how to
# get one instead of failing with the toolkit's message.
# Usage: tools/run.sh [BUILD_DIR]
case ${1:-} in -h | --help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;; esac
set -euo pipefail
build=${1:-build}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display: run 'xvfb-run -a $build/octaview' for a virtual one," >&2
  echo "or list a file without the window: $build/octaview-list --size all FILE -" >&2
  exit 1
fi
exec "$build/octaview"
