#!/usr/bin/env bash
# Octaview's Notepad as a screen reader reads it: a UTF-8 file with
# characters of two, three and four bytes, ending in "foo 1", is read over
# the accessibility bus by notepad_reader.py (the whole text, every kind of
# boundary at its end, caret, boxes, selection, and the events of real keys
# typed on a real X server).
# Usage: notepad_reader.sh path/to/octaview
set -uo pipefail
program=$1

source "$(dirname "$0")/../../support/x_session.sh"
x_accessibility "$@"
begin_x_test octaview-reader

printf 'caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 one. Two.\nfoo 1' > "$work/reader.txt"
cp "$work/reader.txt" "$work/expected.txt"

start_x "$work" || fail "Xvfb did not start"
unset QT_QPA_PLATFORM
"$program" --notepad "$work/reader.txt" > "$work/app.log" 2>&1 &
pids+=($!)
pad=$(wait_window "reader.txt - Octaview Notepad") || fail "no Notepad window"
focus "$pad"
xdotool key ctrl+End
# The reader can reach the bus only once the window is on it; a loaded
# machine may take a while.
for _ in 1 2 3; do
  /usr/bin/python3 "$(dirname "$0")/../../support/atspi.py" wait "reader.txt - Octaview Notepad" 2>/dev/null && break
done
# A reader that could not register with the bus at all dies on SIGTRAP
# (status 133) before it reads or types anything: that is the bus being slow,
# not the window, so it is tried again; any other failure counts.
for attempt in 1 2 3; do
  /usr/bin/python3 "$(dirname "$0")/notepad_reader.py" "reader.txt - Octaview Notepad" "$work/expected.txt"
  status=$?
  [ $status -eq 133 ] && [ $attempt -lt 3 ] && { echo "the reader could not register with the bus; again"; continue; }
  [ $status -eq 0 ] || fail "the text read over the accessibility bus is not as expected (status $status)"
  break
done
echo "PASS"
