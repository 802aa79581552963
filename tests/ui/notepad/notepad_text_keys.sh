#!/usr/bin/env bash
# Octaview's Notepad's text tools driven by real keys on a real X server:
# Replace All from the Replace box (Ctrl+H), Save, Undo after the save and
# Save again, then Find Previous (Shift+F3) going backward through the
# matches. Where the cursor stands is read over the accessibility bus, in
# characters, as a screen reader hears it.
# Usage: notepad_text_keys.sh path/to/octaview
set -uo pipefail
program=$1

source "$(dirname "$0")/../../support/x_session.sh"
x_accessibility "$@"
begin_x_test octaview-text-keys

printf 'alpha beta alpha\n' > "$work/words.txt"
title="words.txt - Octaview Notepad"

# Waits until the file holds exactly $1 (printf format).
wait_contents() {
  for _ in $(seq 1 $x_wait_steps); do cmp -s "$work/words.txt" <(printf "$1") && return 0; sleep 0.1; done
  return 1
}
# The cursor's place in characters, over the bus.
caret() {
  /usr/bin/python3 -c '
import sys
sys.path.insert(0, sys.argv[1])
import atspi
print(atspi.control(sys.argv[2], "Listing text", "text").queryText().caretOffset)' \
    "$(dirname "$0")/../../support" "$title" 2>/dev/null
}
wait_caret() {
  for _ in $(seq 1 $((x_wait_steps / 2))); do [ "$(caret)" = "$1" ] && return 0; sleep 0.1; done
  return 1
}

start_x "$work" || fail "Xvfb did not start"
unset QT_QPA_PLATFORM
"$program" --notepad "$work/words.txt" > "$work/app.log" 2>&1 &
pids+=($!)
pad=$(wait_window "$title") || fail "no Notepad window"
focus "$pad"

# Ctrl+H, "alpha" for "A", Replace All: a message says how many.
xdotool key ctrl+h
box=$(wait_window "Replace") || fail "no Replace box"
focus "$box"
xdotool type --delay 5 "alpha"
xdotool key Tab
xdotool type --delay 5 "A"
xdotool key alt+a
for _ in $(seq 1 $x_wait_steps); do
  said=$(xdotool search --onlyvisible --name "." 2>/dev/null | while read -r id; do
    name=$(xdotool getwindowname "$id" 2>/dev/null)
    [ "$name" != "$title" ] && [ "$name" != "Replace" ] && [ -n "$name" ] && echo "$id"
  done | head -n 1)
  [ -n "$said" ] && break
  sleep 0.1
done
[ -n "$said" ] || fail "Replace All said nothing"
focus "$said"
xdotool key Return
wait_gone "$said" "$(xdotool getwindowname "$said" 2>/dev/null)"
focus "$box"
xdotool key Escape
focus "$pad"
xdotool key ctrl+s
wait_contents 'A beta A\n' || fail "Replace All then Save: $(od -c "$work/words.txt" | head -n 2)"

# Undo after the save takes Replace All back whole; saved again.
xdotool key ctrl+z
xdotool key ctrl+s
wait_contents 'alpha beta alpha\n' || fail "Undo after Save: $(od -c "$work/words.txt" | head -n 2)"
# The file is written before the window hears the save has ended.
wait_window "$title" >/dev/null || fail "the title still says the text is modified"

# Shift+F3 from the end: the second match, then the first.
xdotool key ctrl+End
wait_caret 17 || fail "Ctrl+End: caret $(caret); the program said: $(tail -n 20 "$work/app.log")"
xdotool key shift+F3
wait_caret 11 || fail "Shift+F3 from the end: caret $(caret)"
xdotool key shift+F3
wait_caret 0 || fail "Shift+F3 again: caret $(caret)"
xdotool key F3
wait_caret 11 || fail "F3: caret $(caret)"
echo "PASS"
