#!/usr/bin/env bash
# The Notepad's byte tools driven by real keys on a real X server: Find Bytes
# for "GLIBC" in a listing of the first 200 KB of a program, checked against
# grep's byte offsets (a listing counts bytes from 1: offset + 1), F3 and
# Shift+F3, and Go To Byte typed in hex. The status bar's texts are read
# over the accessibility bus, as a screen reader hears them.
# Usage: notepad_bytes_keys.sh path/to/octaview path/to/octaview-list
set -uo pipefail
program=$1
lister=$2

source "$(dirname "$0")/../../support/x_session.sh"
x_accessibility "$@"
begin_x_test octaview-notepad-bytes

title="listing.txt - Octaview Notepad"
# The byte search's words and the byte under the cursor, as the status bar
# says them.
match_status() { spoken "$title" "Byte search"; }
cell_status() { spoken "$title" "Byte under the cursor"; }
wait_match() { wait_spoken "$title" "Byte search" "$1"; }
wait_cell() { wait_spoken "$title" "Byte under the cursor" "$1"; }

input=$(command -v bash)
head -c 204800 "$input" > "$work/head.bin"
mapfile -t offsets < <(grep -obUa GLIBC "$work/head.bin" | cut -d: -f1)
n=${#offsets[@]}
[ "$n" -ge 2 ] || { echo "SKIP: $input holds fewer than two GLIBC in its first 200 KB"; exit 77; }
"$lister" --size 200k "$input" "$work/listing.txt" || fail "octaview-list failed"

start_x "$work" || fail "Xvfb did not start"
unset QT_QPA_PLATFORM
mkdir -p "$work/app"
cp "$program" "$work/app/octaview"
"$work/app/octaview" --notepad "$work/listing.txt" > "$work/app.log" 2>&1 &
pids+=($!)
pad=$(wait_window "listing.txt - Octaview Notepad") || fail "no Notepad window"
focus "$pad"

# Ctrl+F, "GLIBC", Bytes (Alt+B), Return: the first match.
xdotool key ctrl+f
dlg=$(wait_window "Find") || fail "no Find box"
focus "$dlg"
xdotool type --delay 5 "GLIBC"
sleep 0.3
xdotool key alt+b
sleep 0.3
xdotool key Return
wait_match "match 1 of $n" || fail "Find Bytes: status $(match_status), grep found $n"
byte=$((offsets[0] + 1))
wait_cell "Byte $byte: decimal 71, hex 47" || fail "first match: $(cell_status), grep: byte $byte"

# F3: the second match; Shift+F3 back to the first.
focus "$pad"
xdotool key F3
wait_match "match 2 of $n" || fail "F3: status $(match_status)"
byte=$((offsets[1] + 1))
wait_cell "Byte $byte: decimal 71, hex 47" || fail "second match: $(cell_status), grep: byte $byte"
xdotool key shift+F3
wait_match "match 1 of $n" || fail "Shift+F3: status $(match_status)"
wait_cell "Byte $((offsets[0] + 1)): decimal 71, hex 47" || fail "Shift+F3: $(cell_status)"

# Go To Byte in hex: the last match's first byte.
byte=$((offsets[n - 1] + 1))
xdotool key ctrl+b
dlg=$(wait_window "Go To Byte") || fail "no Go To Byte box"
focus "$dlg"
xdotool key ctrl+a
xdotool type --delay 5 "$(printf '0x%X' "$byte")"
xdotool key Return
wait_cell "Byte $byte: decimal 71, hex 47" || fail "Go To Byte $(printf '0x%X' "$byte"): status $(cell_status)"
echo "PASS: Notepad: Find Bytes GLIBC ($n matches, as grep finds), F3, Shift+F3, Go To Byte in hex"
