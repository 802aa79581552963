#!/usr/bin/env bash
# The window program without a display, or on a Wayland desktop without Qt's
# Wayland plugin: one line that says what to do and exit code 1, not Qt's
# abort; --help and --version answer, and a usage error says so, with no
# display at all. Usage: no_display.sh path/to/octaview VERSION
set -uo pipefail
program=$1
version=$2
work=$(mktemp -d /tmp/octaview-nodisplay.XXXXXX)
trap 'rm -rf "$work"' EXIT
failed=0

# A display number that nothing serves.
n=917
while [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done

# A copy of the program whose qt.conf points Qt at an empty plugin folder:
# Qt finds no Wayland plugin, as on a desktop without qt6-wayland.
mkdir -p "$work/bare/plugins/platforms"
cp "$program" "$work/bare/octaview"
printf '[Paths]\nPlugins=%s\n' "$work/bare/plugins" > "$work/bare/qt.conf"

# name, the words the line must hold (|-separated), the program, then the
# environment for it, then -- and its arguments.
check_run() {
  local name=$1 words=$2 run=$3; shift 3
  local env=() args=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do env+=("$1"); shift; done
  [ $# -gt 0 ] && shift && args=("$@")
  env -i PATH=/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$work" "${env[@]}" "$run" "${args[@]}" \
    > "$work/out" 2> "$work/err" < /dev/null
  local status=$?
  local lines missing=0 word
  lines=$(wc -l < "$work/err")
  IFS='|' read -r -a want <<< "$words"
  for word in "${want[@]}"; do grep -qF -- "$word" "$work/err" || missing=1; done
  if [ "$status" -ne 1 ] || [ -s "$work/out" ] || [ "$lines" -ne 1 ] || [ "$missing" -ne 0 ]; then
    echo "FAIL ($name): exit $status, $lines line(s) on stderr:"
    cat "$work/err" "$work/out"
    failed=1
  else
    echo "ok ($name): $(cat "$work/err")"
  fi
}

no_display='needs a graphical display|xvfb-run|octaview-list'
no_plugin='install qt6-wayland, or start it with QT_QPA_PLATFORM=xcb under Xwayland'
check() { local name=$1; shift; check_run "$name" "$no_display" "$program" "$@"; }

check "no DISPLAY"
check "xcb chosen, no DISPLAY" QT_QPA_PLATFORM=xcb
check "DISPLAY that nothing serves" DISPLAY=":$n"
check "a file to open, no DISPLAY" -- /etc/hostname
# A Wayland display named, with its plugin, but nothing serving it.
if ls /usr/lib/*/qt6/plugins/platforms/libqwayland-*.so >/dev/null 2>&1; then
  check "WAYLAND_DISPLAY that nothing serves" WAYLAND_DISPLAY=wayland-none
  check "wayland chosen, nothing serving it" QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wayland-none
fi
check_run "Wayland desktop, no plugin" "$no_plugin" "$work/bare/octaview" WAYLAND_DISPLAY=wayland-none
check_run "wayland chosen, no plugin" "$no_plugin" "$work/bare/octaview" QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wayland-none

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
usage="usage: octaview \[FILE\] | --notepad FILE | --bytes FILE \[--encoding ENCODING\]"
answer 0 "$usage" "" --help
answer 0 "$usage" "" -h
answer 0 "octaview $version" "" some-file --version
answer 2 "" "octaview: unknown option '--bogus'" --bogus
answer 2 "" "octaview: unknown option '-style'" -style fusion
answer 2 "" "octaview: extra operand 'two'" one two
answer 2 "" "octaview: option '--notepad' needs a FILE" --notepad
answer 2 "" "octaview: option '--bytes' needs a FILE" --bytes
answer 2 "" "octaview: one FILE for the Notepad" --bytes one --notepad two
answer 2 "" "octaview: extra operand 'two'" --bytes one two
answer 2 "" "octaview: unknown encoding 'latin-1' (utf-8 or windows-1252)" --encoding latin-1 --bytes one
answer 2 "" "octaview: option '--encoding' goes with --bytes" --encoding utf-8 one
answer 2 "" "Try 'octaview --help' for more information." -x
# The help names the exit statuses met above: 1 without a display, 2 for a
# usage error.
env -i PATH=/usr/bin:/bin "$program" --help > "$work/out" 2>&1
for said in "1 when no graphical display can be opened" "2 for a usage error"; do
  grep -qF -- "$said" "$work/out" || { echo "FAIL (octaview --help): does not say \"$said\""; failed=1; }
done
# The help ends where the reader does.
env -i PATH=/usr/bin:/bin "$program" --help 2> "$work/err" | head -c 1 > /dev/null
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ] || [ -s "$work/err" ]; then
  echo "FAIL (octaview --help | head -c 1): exit $status: $(cat "$work/err")"; failed=1
fi
exit $failed
