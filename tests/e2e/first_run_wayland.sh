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
source "$support/first_run_checks.sh"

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

prepare_first_run "$program"
# The editor: a script of ours that records its arguments, one a line.
cat > "$work/editor.sh" <<SH
#!/bin/sh
for a in "\$@"; do printf '%s\n' "\$a"; done > "$work/editor.args"
SH
chmod +x "$work/editor.sh"

if [ "$desktop" = wayland ]; then
  start_wayland "$work" || { cat "$work/weston.log"; fail "Weston did not start"; }
else
  start_x "$work" || fail "Xvfb did not start"
  unset QT_QPA_PLATFORM
fi

start_first_run

# 1. The editor prompt comes before the main window.
answer_editor_prompt "$work/editor.sh"
grep -q "^Editor=$work/editor.sh" "$work/app/Octaview.INI" 2>/dev/null || fail "editor not recorded in Octaview.INI"

# 2, 3. Browse for the input, then for the listing.
choose_input_and_listing

# 4. Process: the completion box, and the editor only after it is closed.
send_keys "$main" alt+p
box=$(wait_window "Octaview File reader") || fail "no completion message"
[ -e "$work/editor.args" ] && fail "the editor started before the completion box was closed"
[ -s "$work/out/listing.txt" ] || fail "the listing is not complete when the completion box shows"
send_keys "$box" Return
wait_file "$work/editor.args" || fail "the editor was not started"
[ "$(cat "$work/editor.args")" = "$work/out/listing.txt" ] || fail "editor arguments: $(cat "$work/editor.args")"

# 5. The listing is byte-exact, and both files are recorded.
check_listing_and_settings "$lister"

# 6. Closing asks; Yes ends the program with exit code 0.
close_expecting_success "$app"
echo "PASS ($desktop): first run, file choices, Process, editor launch and close"
