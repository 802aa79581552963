#!/usr/bin/env bash
# octaview --bytes driven by real keys on a real X server: a 64 GiB sparse
# file with a few bytes near its end opens at once; Go To Byte reaches its
# last byte, then one written near it, whose value the status bar gives.
# The status bar's texts are read over the accessibility bus.
# Usage: notepad_live_keys.sh path/to/octaview path/to/octaview-list
set -uo pipefail
program=$1
lister=$2

source "$(dirname "$0")/../../support/x_session.sh"
x_accessibility "$@"
begin_x_test octaview-notepad-live

size=$((64 << 30))
truncate -s "$size" "$work/sparse.bin" || { echo "SKIP: no sparse file of 64 GiB here"; exit 77; }
printf 'near the \xe9nd' | dd of="$work/sparse.bin" bs=1 seek=$((size - 100)) conv=notrunc status=none
title="sparse.bin - Octaview Notepad"
cell_status() { spoken "$title" "Byte under the cursor"; }
wait_cell() { wait_spoken "$title" "Byte under the cursor" "$1"; }

start_x "$work" || fail "Xvfb did not start"
unset QT_QPA_PLATFORM
mkdir -p "$work/app"
cp "$program" "$work/app/octaview"
"$work/app/octaview" --bytes "$work/sparse.bin" > "$work/app.log" 2>&1 &
pids+=($!)
pad=$(wait_window "$title") || fail "no Notepad window for octaview --bytes"
focus "$pad"

# Go To Byte: the file's last byte.
xdotool key ctrl+b
dlg=$(wait_window "Go To Byte") || fail "no Go To Byte box"
focus "$dlg"
xdotool key ctrl+a
xdotool type --delay 5 "$size"
xdotool key Return
wait_cell "Byte $size: decimal 0, hex 0" || fail "Go To Byte $size: status $(cell_status)"

# Go To Byte: the byte written near the end, 0xE9.
focus "$pad"
byte=$((size - 100 + 10))
xdotool key ctrl+b
dlg=$(wait_window "Go To Byte") || fail "no second Go To Byte box"
focus "$dlg"
xdotool key ctrl+a
xdotool type --delay 5 "$byte"
xdotool key Return
wait_cell "Byte $byte: decimal 233, hex E9" || fail "Go To Byte $byte: status $(cell_status)"
echo "PASS: octaview --bytes on a 64 GiB sparse file: Go To Byte to its last byte and to one written near it"
