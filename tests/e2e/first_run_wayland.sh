#!/usr/bin/env bash
# First run of the real program in a fresh folder (no settings file), as a
# user would drive it, natively under a headless Weston ("wayland"), driven
# through the accessibility bus (see tests/support/wayland_session.sh); with
# "x11", the same steps with keys typed into a real X server. A real editor
# is chosen at the prompt (first_run.sh covers the Notepad path under X).
# Usage: first_run_wayland.sh path/to/octaview path/to/octaview-list [wayland|x11]
set -uo pipefail
program=$1
lister=$2
desktop=${3:-wayland}
support="$(dirname "$0")/../support"

if [ "$desktop" = wayland ]; then
  source "$support/wayland_session.sh"
  if missing=$(wayland_missing); then
    echo "SKIP: $missing is not installed (tools/setup.sh installs it)"
    exit 77
  fi
  own_session_bus "$@"
else
  for tool in Xvfb openbox xdotool; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is not installed (tools/setup.sh installs it)"
      exit 77
    fi
  done
  source "$support/x_session.sh"
fi

work=$(mktemp -d /tmp/octaview-e2e.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  if command -v xwd >/dev/null && [ -n "${DISPLAY:-}" ]; then
    xwd -root -silent > "/tmp/octaview-e2e-failure.xwd" 2>/dev/null && echo "screen saved to /tmp/octaview-e2e-failure.xwd"
  fi
  if [ "$desktop" = wayland ]; then
    atspi dump > /tmp/octaview-e2e-failure-atspi.txt 2>&1 && echo "windows saved to /tmp/octaview-e2e-failure-atspi.txt"
  fi
  exit 1
}

mkdir -p "$work/app" "$work/data" "$work/out"
cp "$program" "$work/app/octaview"
# The editor: a script of ours that records its arguments, one a line.
cat > "$work/editor.sh" <<SH
#!/bin/sh
for a in "\$@"; do printf '%s\n' "\$a"; done > "$work/editor.args"
SH
chmod +x "$work/editor.sh"
head -c 3000 /dev/urandom > "$work/data/input.bin"

if [ "$desktop" = wayland ]; then
  start_wayland "$work" || { cat "$work/weston.log"; fail "Weston did not start"; }
else
  start_x "$work" || fail "Xvfb did not start"
  unset QT_QPA_PLATFORM
fi

"$work/app/octaview" > "$work/app.log" 2>&1 &
app=$!

# 1. The editor prompt comes before the main window.
answer_editor_prompt "$work/editor.sh"
grep -q "^Editor=$work/editor.sh" "$work/app/Octaview.INI" 2>/dev/null || fail "editor not recorded in Octaview.INI"

# 2. Browse for the input (Alt+B: the first Browse button).
choose_file input "$work/data/input.bin" alt+b

# 3. Browse for the listing through File, Output To... (a new file: no question).
choose_file output "$work/out/listing.txt" alt+f t

# 4. Process: the completion box, and the editor only after it is closed.
send_keys "$main" alt+p
box=$(wait_window "Octaview File reader") || fail "no completion message"
[ -e "$work/editor.args" ] && fail "the editor started before the completion box was closed"
[ -s "$work/out/listing.txt" ] || fail "the listing is not complete when the completion box shows"
send_keys "$box" Return
wait_file "$work/editor.args" || fail "the editor was not started"
[ "$(cat "$work/editor.args")" = "$work/out/listing.txt" ] || fail "editor arguments: $(cat "$work/editor.args")"

# 5. The listing is byte-exact: the same as the command line gives for the
#    first 1 KB, with the size the window showed (3000) as its total.
"$lister" --size 1k "$work/data/input.bin" "$work/expected.txt" || fail "octaview-list failed"
cmp "$work/expected.txt" "$work/out/listing.txt" || fail "the listing differs from the expected bytes"
grep -q "^Input=$work/data/input.bin" "$work/app/Octaview.INI" || fail "input not recorded"
grep -q "^Output=$work/out/listing.txt" "$work/app/Octaview.INI" || fail "output not recorded"

# 6. Closing asks; Yes ends the program with exit code 0.
close_with_yes "$app"
[ "$status" -eq 0 ] || { cat "$work/app.log"; fail "exit code $status"; }
echo "PASS ($desktop): first run, file choices, Process, editor launch and close"
