#!/usr/bin/env bash
# The window program without a display: one line that says what to do and
# exit code 1, not Qt's abort; --help and --version answer, and a usage error
# says so, with no display at all. Usage: no_display.sh path/to/octaview VERSION
set -uo pipefail
program=$1
version=$2
work=$(mktemp -d /tmp/octaview-nodisplay.XXXXXX)
trap 'rm -rf "$work"' EXIT
failed=0

# A display number that nothing serves.
n=917
while [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done

check() {  # name, then the environment for the program, then -- and its arguments
  local name=$1; shift
  local env=() args=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do env+=("$1"); shift; done
  [ $# -gt 0 ] && shift && args=("$@")
  env -i PATH=/usr/bin:/bin HOME="$work" "${env[@]}" "$program" "${args[@]}" > "$work/out" 2> "$work/err" < /dev/null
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
check "a file to open, no DISPLAY" -- /etc/hostname

# A file holds a line matching the pattern; an empty pattern: the file is empty.
holds() {
  if [ -z "$1" ]; then [ ! -s "$2" ]; else grep -qx -- "$1" "$2"; fi
}

# Answers that need no display: exit status, standard output, standard error.
answer() {  # expected status, expected stdout (a grep -x pattern), expected stderr pattern, arguments...
  local status=$1 out=$2 err=$3; shift 3
  env -i PATH=/usr/bin:/bin HOME="$work" "$program" "$@" > "$work/out" 2> "$work/err" < /dev/null
  local got=$?
  if [ "$got" -ne "$status" ] || ! holds "$out" "$work/out" || ! holds "$err" "$work/err"; then
    echo "FAIL (octaview $*): exit $got, stdout:"; cat "$work/out"; echo "stderr:"; cat "$work/err"
    failed=1
  else
    echo "ok (octaview $*): exit $got"
  fi
}
answer 0 "octaview $version" "" --version
answer 0 "octaview $version" "" -V
answer 0 "usage: octaview \[FILE\]" "" --help
answer 0 "usage: octaview \[FILE\]" "" -h
answer 0 "octaview $version" "" some-file --version
answer 2 "" "octaview: unknown option '--bogus'" --bogus
answer 2 "" "octaview: unknown option '-style'" -style fusion
answer 2 "" "octaview: extra operand 'two'" one two
answer 2 "" "Try 'octaview --help' for more information." -x
# The help ends where the reader does.
env -i PATH=/usr/bin:/bin "$program" --help 2> "$work/err" | head -c 1 > /dev/null
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ] || [ -s "$work/err" ]; then
  echo "FAIL (octaview --help | head -c 1): exit $status: $(cat "$work/err")"; failed=1
fi
exit $failed
