#!/usr/bin/env bash
# First run of the real program in a fresh folder (no settings file), as a
# user would drive it: keys typed into a real X server with a window manager.
# The editor prompt is cancelled, which keeps the proposed Notepad, so the
# run ends in Octaview's own Notepad showing the listing, with no xdg-open.
# (A real editor getting the listing as its one argument is checked by
# tests/install/staged_first_run.sh.)
# Usage: first_run.sh path/to/octaview path/to/octaview-list
set -uo pipefail
program=$1
lister=$2

source "$(dirname "$0")/../support/x_session.sh"
source "$(dirname "$0")/../support/first_run_checks.sh"
begin_x_test octaview-e2e

prepare_first_run "$program"
mkdir -p "$work/bin"
# A fake xdg-open, first on PATH, that records every call: the Notepad
# stand-in must not go through it.
cat > "$work/bin/xdg-open" <<SH
#!/bin/sh
printf '%s\n' "\$*" >> "$work/xdg-open.calls"
SH
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

start_x "$work" || fail "Xvfb did not start"
unset QT_QPA_PLATFORM

start_first_run

# 1. The editor prompt comes before the main window; cancelling it keeps
#    the proposed Notepad, which is recorded.
dlg=$(wait_window "Locate Editor for displaying results...") || fail "no editor prompt"
if xdotool search --onlyvisible --name "^Octaview File Reader by Tavrix\$" >/dev/null 2>&1; then
  fail "the main window was visible before the editor prompt was answered"
fi
focus "$dlg"
xdotool key Escape
wait_gone "$dlg" "Locate Editor for displaying results..." || fail "the editor prompt stayed open"
main=$(wait_window "Octaview File Reader by Tavrix") || fail "no main window after the editor prompt"
grep -qi "^Editor=.*NotePad.EXE" "$work/app/Octaview.INI" 2>/dev/null || fail "Notepad not recorded in Octaview.INI"

# 2, 3. Browse for the input, then for the listing.
choose_input_and_listing

# 4. Process: the completion box, and the Notepad only after it is closed,
#    showing the listing, in a process of its own.
notepad_title="listing.txt - Octaview Notepad"
focus "$main"
xdotool key alt+p
box=$(wait_window "Octaview File reader") || fail "no completion message"
xdotool search --onlyvisible --name "^$notepad_title\$" >/dev/null 2>&1 &&
  fail "the Notepad started before the completion box was closed"
[ -s "$work/out/listing.txt" ] || fail "the listing is not complete when the completion box shows"
focus "$box"
xdotool key Return
pad=$(wait_window "$notepad_title") || fail "the Notepad did not show the listing"
pad_pid=$(xdotool getwindowpid "$pad")
[ -n "$pad_pid" ] && [ "$pad_pid" != "$app" ] || fail "the Notepad is not a process of its own"
pids+=("$pad_pid")
[ -e "$work/xdg-open.calls" ] && fail "xdg-open was called: $(cat "$work/xdg-open.calls")"

# 5. The listing is byte-exact, and both files are recorded.
check_listing_and_settings "$lister"

# 6. Closing asks; Yes ends the program with exit code 0. The Notepad
#    outlives it, then closes with Alt+F4 (nothing changed: no question).
close_expecting_success "$app"
kill -0 "$pad_pid" 2>/dev/null || fail "the Notepad ended with the main window"
focus "$pad"
xdotool key alt+F4
wait_exit "$pad_pid" || fail "the Notepad did not close"
[ -e "$work/xdg-open.calls" ] && fail "xdg-open was called: $(cat "$work/xdg-open.calls")"
echo "PASS: first run, file choices, Process, our Notepad on the listing, and close"
