#!/usr/bin/env bash
# The window program without a display: one line that says what to do and
# exit code 1, not Qt's abort. Usage: no_display.sh path/to/octaview
set -uo pipefail
program=$1
work=$(mktemp -d /tmp/octaview-nodisplay.XXXXXX)
trap 'rm -rf "$work"' EXIT
failed=0

# A display number that nothing serves.
n=917
while [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done

check() {  # name, then the environment for the program
  local name=$1; shift
  env -i PATH=/usr/bin:/bin HOME="$work" "$@" "$program" > "$work/out" 2> "$work/err" < /dev/null
  local status=$?
  local lines
  lines=$(wc -l < "$work/err")
  if [ "$status" -ne 1 ] || [ -s "$work/out" ] || [ "$lines" -ne 1 ] ||
     ! grep -q 'needs a graphical display' "$work/err" ||
     ! grep -q 'xvfb-run' "$work/err" || ! grep -q 'octaview-list' "$work/err"; then
    echo "FAIL ($name): exit $status, $lines line(s) on stderr:"
    cat "$work/err" "$work/out"
    failed=1
  else
    echo "ok ($name): $(cat "$work/err")"
  fi
}

check "no DISPLAY"
check "xcb chosen, no DISPLAY" QT_QPA_PLATFORM=xcb
check "DISPLAY that nothing serves" DISPLAY=":$n"
exit $failed
