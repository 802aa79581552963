#!/usr/bin/env bash
# Qt keeps a file dialog's column widths in ~/.config/QtProject.conf and gives
# them to the next dialog, in this start or a later one. A dialog shown on a
# folder of short names, then one on a folder of long ones, each in a start of
# its own with the same home, must both fit their columns: nothing cut while
# room is left.
# Usage: file_dialogs_twice.sh BUILD_DIR
set -uo pipefail
build=$(realpath "$1")
work=$(mktemp -d /tmp/octaview-dialogs.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/short" "$work/long"
for n in a b c d; do : > "$work/short/$n"; done
for n in activate-global-python-argcomplete add-apt-repository-with-a-long-name \
  x86_64-linux-gnu-gcc-nm-12-with-another-suffix some-program-with-a-rather-long-name; do
  : > "$work/long/$n"
done
failed=0
run=0
# /usr/bin too, as the editor's dialog shows it: sizes, types and names of
# every length.
for folder in "$work/short" "$work/long" /usr/bin "$work/short" /usr/bin "$work/long"; do
  run=$((run + 1))
  echo "start $run: $folder"
  env HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" "$build/tests/install/octaview-fonts-dialog" "$folder" ||
    { echo "FAIL: start $run, on $folder"; failed=1; }
done
[ -s "$work/home/.config/QtProject.conf" ] || { echo "FAIL: Qt kept no dialog state, so nothing was tried"; failed=1; }
exit "$failed"
