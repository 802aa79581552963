#!/usr/bin/env bash
# Octaview's Notepad driven by real keys on a real X server: it opens a
# listing, Find and F3, Go To line, Go To Byte with the cell's number and
# value in the status bar, Save, and the question on closing with changes.
# The status bar's byte text is read over the accessibility bus, as a screen
# reader hears it. Then a listing of 70 MB, which opens in the
# Notepad like any other, and one byte of a file patched through a partial
# listing.
# Usage: notepad_keys.sh path/to/octaview path/to/octaview-list
set -uo pipefail
program=$1
lister=$2

source "$(dirname "$0")/../../support/x_session.sh"
x_accessibility "$@"
begin_x_test octaview-notepad

# The byte under the cursor, as the status bar of the window titled $1 says
# it; "No byte under the cursor" when there is none.
cell_of() { spoken "$1" "Byte under the cursor"; }
# Waits until the Notepad on listing.txt says $1 of the byte under the cursor.
wait_status() { wait_spoken "listing.txt - Octaview Notepad" "Byte under the cursor" "$1"; }

# 120 bytes 0..119: byte k holds the value k-1.
for ((i = 0; i < 120; i++)); do printf "\\x$(printf %02x $i)"; done > "$work/input.bin"
"$lister" --size all "$work/input.bin" "$work/listing.txt" || fail "octaview-list failed"
cp "$work/listing.txt" "$work/original.txt"

start_x "$work" || fail "Xvfb did not start"
unset QT_QPA_PLATFORM
mkdir -p "$work/app"
cp "$program" "$work/app/octaview"
"$work/app/octaview" --notepad "$work/listing.txt" > "$work/app.log" 2>&1 &
app=$!
pids+=($app)
pad=$(wait_window "listing.txt - Octaview Notepad") || fail "no Notepad window"
focus "$pad"

# Find "77": byte 78's decimal, then (F3) byte 120's hex.
xdotool key ctrl+f
dlg=$(wait_window "Find") || fail "no Find box"
focus "$dlg"
xdotool type --delay 5 "77"
xdotool key Return
wait_status "Byte 78: decimal 77, hex 4D" || fail "Find: status $(cell_of "listing.txt - Octaview Notepad")"
focus "$pad"
xdotool key F3
wait_status "Byte 120: decimal 119, hex 77" || fail "F3: status $(cell_of "listing.txt - Octaview Notepad")"

# Go To Byte 53: segment 2, cell 3.
xdotool key ctrl+b
dlg=$(wait_window "Go To Byte") || fail "no Go To Byte box"
focus "$dlg"
xdotool key ctrl+a
xdotool type --delay 5 "53"
xdotool key Return
wait_status "Byte 53: decimal 52, hex 34" || fail "Go To Byte: status $(cell_of "listing.txt - Octaview Notepad")"

# Go To line 13 (segment 2's RAW row), then right past its label and one cell.
focus "$pad"
xdotool key ctrl+g
dlg=$(wait_window "Go To Line") || fail "no Go To Line box"
focus "$dlg"
xdotool key ctrl+a
xdotool type --delay 5 "13"
xdotool key Return
wait_status "No byte under the cursor" || fail "Go To line 13 is not at the start of a row"
focus "$pad"
xdotool key --delay 20 Right Right Right Right Right Right Right Right
wait_status "Byte 52: decimal 51, hex 33" || fail "cursor keys: status $(cell_of "listing.txt - Octaview Notepad")"

# Type at the end and save: the file is the listing plus what was typed.
xdotool key ctrl+End
xdotool type --delay 5 "note"
wait_window "listing.txt\\*? - Octaview Notepad" >/dev/null || fail "no title while modified"
xdotool key ctrl+s
for _ in $(seq 1 $x_wait_steps); do cmp -s "$work/listing.txt" <(cat "$work/original.txt"; printf note) && break; sleep 0.1; done
cmp "$work/listing.txt" <(cat "$work/original.txt"; printf note) || fail "the saved file is not the listing plus the typed text"

# A change and then closing: the question; Escape keeps the window open.
xdotool type --delay 5 "x"
xdotool key alt+F4
q=$(wait_window "Octaview Notepad") || fail "no question on closing with changes"
focus "$q"
xdotool key Escape
wait_gone "$q" "Octaview Notepad" || fail "the question stayed open"
xdotool search --onlyvisible --name "Octaview Notepad" >/dev/null || fail "Cancel closed the window"
# Saving, then closing: no question, exit code 0.
focus "$pad"
xdotool key ctrl+s
sleep 0.5
xdotool key alt+F4
wait_exit "$app" || fail "the Notepad did not end after a save and close"
wait "$app"
status=$?
[ "$status" -eq 0 ] || { cat "$work/app.log"; fail "exit code $status"; }
cmp "$work/listing.txt" <(cat "$work/original.txt"; printf notex) || fail "the second save is not the listing plus both edits"

# A listing of 70 MB (3.5 MB of zero bytes listed whole) opens here too;
# Go To Byte reaches its last byte, and closing it unchanged asks nothing.
head -c 3500000 /dev/zero > "$work/zeros.bin"
"$lister" --size all "$work/zeros.bin" "$work/big listing.txt" || fail "octaview-list failed on the large input"
rm -f "$work/zeros.bin"
"$work/app/octaview" --notepad "$work/big listing.txt" > "$work/big.log" 2>&1 &
big=$!
pids+=($big)
bigpad=$(wait_window "big listing.txt - Octaview Notepad") || fail "no Notepad window for a 70 MB listing"
focus "$bigpad"
xdotool key ctrl+b
dlg=$(wait_window "Go To Byte") || fail "no Go To Byte box on the large listing"
focus "$dlg"
xdotool key ctrl+a
xdotool type --delay 5 "3500000"
xdotool key Return
wait_spoken "big listing.txt - Octaview Notepad" "Byte under the cursor" "Byte 3500000: decimal 0, hex 0" ||
  fail "Go To Byte on the large listing: status $(cell_of "big listing.txt - Octaview Notepad")"
focus "$bigpad"
xdotool key alt+F4
wait_exit "$big" || fail "the Notepad on the large listing did not end on closing"
wait "$big"
status=$?
[ "$status" -eq 0 ] || { cat "$work/big.log"; fail "exit code $status on the large listing"; }
rm -f "$work/big listing.txt"
# Patching one byte: bytes 17 to 24 listed, byte 20's HEX cell typed over
# with FF (its RAW and ASC cells follow), File › Write Bytes Into a copy,
# with nothing to ask. The copy differs from the input in byte 20 alone (19,
# octal 23, now 377). Then File › Compare With the input, and F8 from the
# top goes to it.
"$lister" --skip 16 --size 8 "$work/input.bin" "$work/part.txt" || fail "octaview-list --skip 16 --size 8 failed"
cp "$work/input.bin" "$work/copy.bin"
"$work/app/octaview" --notepad "$work/part.txt" > "$work/part.log" 2>&1 &
part=$!
pids+=($part)
partpad=$(wait_window "part.txt - Octaview Notepad") || fail "no Notepad window for the partial listing"
focus "$partpad"
xdotool key ctrl+b
dlg=$(wait_window "Go To Byte") || fail "no Go To Byte box on the partial listing"
focus "$dlg"
type_path 20
focus "$partpad"
xdotool key --delay 20 Down Down
xdotool type --delay 20 "FF"
xdotool key alt+f
sleep 0.3
xdotool key w
dlg=$(wait_window "Write Bytes Into") || fail "no Write Bytes Into dialog"
focus "$dlg"
type_path "$work/copy.bin"
changed() { cmp -l "$work/input.bin" "$work/copy.bin" | awk '{ print $1, $2, $3 }'; }
for _ in $(seq 1 $x_wait_steps); do [ "$(changed)" = "20 23 377" ] && break; sleep 0.1; done
[ "$(changed)" = "20 23 377" ] || fail "Write Bytes Into: cmp -l says $(changed | head -n 3)"
focus "$partpad"
xdotool key ctrl+Home alt+f
sleep 0.3
xdotool key c
dlg=$(wait_window "Compare With") || fail "no Compare With dialog"
focus "$dlg"
type_path "$work/input.bin"
wait_gone "$dlg" "Compare With" || fail "the Compare With dialog stayed open"
focus "$partpad"
xdotool key F8
wait_spoken "part.txt* - Octaview Notepad" "Byte under the cursor" "Byte 20: decimal 255, hex FF" ||
  fail "F8 after Compare With: status $(cell_of "part.txt* - Octaview Notepad")"

echo "PASS: Notepad: open, Find, F3, Go To line, Go To Byte, status, Save, close question, a 70 MB listing, a byte patched with Write Bytes Into, Compare With and F8"
