#!/usr/bin/env bash
# Octaview's Notepad and a file another program writes, driven by real keys
# on a real X server: a log appended to line by line is opened, the user
# types and presses Ctrl+S; the question comes and the file keeps every line
# while it is open; Reload reads them all in, and a later Save keeps them. A
# second `octaview --notepad` on the file ends at once and leaves one window.
# Usage: notepad_disk_keys.sh path/to/octaview
set -uo pipefail
program=$1

source "$(dirname "$0")/../../support/x_session.sh"
begin_x_test octaview-notepad-disk

start_x "$work" || fail "Xvfb did not start"
unset QT_QPA_PLATFORM
mkdir -p "$work/app" "$work/run"
chmod 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"
cp "$program" "$work/app/octaview"

log="$work/log.txt"
for i in 1 2 3 4 5 6 7; do echo "line $i"; done > "$log"
# Another program appends a line every 0.2 s while the Notepad is open.
(for i in $(seq 8 100000); do echo "line $i" >> "$log"; sleep 0.2; done) &
writer=$!
pids+=($writer)

"$work/app/octaview" --notepad "$log" > "$work/app.log" 2>&1 &
app=$!
pids+=($app)
pad=$(wait_window "log.txt - Octaview Notepad") || fail "no Notepad window"
focus "$pad"
xdotool key ctrl+End
xdotool type --delay 5 "X"
wait_window "log.txt\\*? - Octaview Notepad" >/dev/null || fail "no title while modified"
xdotool key ctrl+s
q=$(wait_window "Confirm") || fail "no question before saving over the appended lines"
# While the question is open nothing has been written: the other program's
# lines follow one another, and no X is among them.
sleep 1
grep -q X "$log" && fail "the file was written before the question was answered"
lines=$(wc -l < "$log")
[ "$(tail -n 1 "$log")" = "line $lines" ] || fail "the other program's lines are not whole: $(tail -n 2 "$log")"
kill "$writer"
wait "$writer" 2>/dev/null
written=$(wc -l < "$log")
focus "$q"
xdotool key alt+r
wait_gone "$q" "Confirm" || fail "the question stayed open"

# Reloaded: a Save now writes what the window shows, every line of the
# other program's and the one typed after the reload.
focus "$pad"
xdotool key ctrl+End
xdotool type --delay 5 "Y"
xdotool key ctrl+s
expected=$( (seq -f "line %g" 1 "$written"; printf Y) | od -c)
for _ in $(seq 1 $x_wait_steps); do [ "$(od -c < "$log")" = "$expected" ] && break; sleep 0.1; done
[ "$(od -c < "$log")" = "$expected" ] || fail "after Reload and Save the file is not every line plus Y: $(tail -c 80 "$log" | od -c | head -5)"
xdotool search --onlyvisible --name "^Confirm\$" >/dev/null && fail "a question came when nothing had changed on disk"

# A second start on the same file: it ends with exit code 0, one window stays.
"$work/app/octaview" --notepad "$log" > "$work/second.log" 2>&1 &
second=$!
pids+=($second)
wait_exit "$second" || fail "the second start did not end"
wait "$second"
status=$?
[ "$status" -eq 0 ] || { cat "$work/second.log"; fail "the second start ended with $status"; }
[ "$(xdotool search --onlyvisible --name "^log.txt - Octaview Notepad\$" | wc -l)" -eq 1 ] || fail "not one Notepad window"
kill -0 "$app" 2>/dev/null || fail "the first Notepad ended"

focus "$pad"
xdotool key alt+F4
wait_exit "$app" || fail "the Notepad did not end"
echo "PASS: $written lines kept through the question and the reload"
