# Driving the real program on a real X server with real key events; sourced by
# the end-to-end scripts. The caller keeps an array `pids` of what to stop.

# What a script of a real X session starts with: it is skipped (exit 77)
# when Xvfb, openbox or xdotool is missing; `work` is a fresh folder named
# after $1, removed on exit once every process in `pids` is stopped; fail()
# says what went wrong and saves the screen to /tmp/$1-failure.xwd.
begin_x_test() {
  local tool
  for tool in Xvfb openbox xdotool; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is not installed (tools/setup.sh installs it)"
      exit 77
    fi
  done
  x_test_name=$1
  work=$(mktemp -d "/tmp/$1.XXXXXX")
  pids=()
  trap end_x_test EXIT
  fail() {
    echo "FAIL: $*"
    if command -v xwd >/dev/null && [ -n "${DISPLAY:-}" ]; then
      xwd -root -silent > "/tmp/$x_test_name-failure.xwd" 2>/dev/null && echo "screen saved to /tmp/$x_test_name-failure.xwd"
    fi
    exit 1
  }
}

end_x_test() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}

# What a window says in its status bar is read over the accessibility bus
# (AT-SPI), as a screen reader hears it. Runs the calling script again under
# a D-Bus session bus of its own, with the accessibility bus started, so that
# the programs it starts register there; skipped (77) without the tools.
# $@: the script's arguments.
x_accessibility() {
  if [ -z "${OV_X_OWN_BUS:-}" ]; then
    local tool
    for tool in dbus-run-session dbus-send /usr/libexec/at-spi-bus-launcher; do
      command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (tools/setup.sh installs it)"; exit 77; }
    done
    /usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
      { echo "SKIP: python3-pyatspi is not installed (tools/setup.sh installs it)"; exit 77; }
    OV_X_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
  fi
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
  # The registry starts on demand, and a program that starts while it is not
  # yet answering may never join the bus: on a loaded machine every later
  # look at it would then find nothing. Wake it before any program starts.
  local _
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    /usr/bin/python3 -c 'import pyatspi; pyatspi.Registry.getDesktop(0).childCount' >/dev/null 2>&1 && break
    sleep 1
  done
}

# The name of the control described $2 in the window titled $1: for a status
# label, the text it shows.
spoken() { /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/atspi.py" name-of "$1" "$2" 2>/dev/null; }

# Waits until the control described $2 in window $1 says $3.
wait_spoken() {
  for _ in $(seq 1 $((x_wait_steps / 2))); do
    [ "$(spoken "$1" "$2")" = "$3" ] && return 0
    sleep 0.1
  done
  return 1
}

# Waits are generous: they end as soon as the window or file is there, and a
# loaded machine (a parallel test run) may take many seconds to show one.
x_wait_steps=600

# Starts Xvfb and openbox; exports DISPLAY. $1: a folder for the display number.
start_x() {
  exec 3> "$1/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 1 $x_wait_steps); do [ -s "$1/display" ] && break; sleep 0.1; done
  exec 3>&-
  DISPLAY=":$(head -n 1 "$1/display")"
  export DISPLAY
  [ "$DISPLAY" != ":" ] || return 1
  openbox >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
}

# Waits until a visible window whose whole title is $1 exists; prints its id.
wait_window() {
  local id
  for _ in $(seq 1 $x_wait_steps); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  return 1
}

# Waits until the visible window $1, titled $2, is gone: the dialog's answer
# has been taken before the next key goes out.
wait_gone() {
  for _ in $(seq 1 $x_wait_steps); do
    xdotool search --onlyvisible --name "^$2\$" 2>/dev/null | grep -qx "$1" || return 0
    sleep 0.1
  done
  return 1
}

wait_file() {
  for _ in $(seq 1 $x_wait_steps); do [ -s "$1" ] && return 0; sleep 0.1; done
  return 1
}

# Gives the window the focus through the window manager, then types.
focus() { xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus --sync "$1"; sleep 0.3; }
# Gives window $1 the focus, then presses the keys that follow.
send_keys() { focus "$1"; shift; xdotool key "$@"; }
type_path() { xdotool key ctrl+a; xdotool type --delay 5 "$1"; sleep 0.2; xdotool key Return; }

# Waits until process $1 has ended (after the close question was answered).
wait_exit() {
  for _ in $(seq 1 $x_wait_steps); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  return 1
}

# The steps of a session with the program; they report through the caller's
# fail(), and use `main`, the main window's id.

# Answers the start-up editor prompt with the path $1, checking that the main
# window shows only after it; sets `main`.
answer_editor_prompt() {
  local dlg
  dlg=$(wait_window "Locate Editor for displaying results...") || fail "no editor prompt"
  if xdotool search --onlyvisible --name "^Octaview File Reader by Tavrix\$" >/dev/null 2>&1; then
    fail "the main window was visible before the editor prompt was answered"
  fi
  focus "$dlg"
  type_path "$1"
  wait_gone "$dlg" "Locate Editor for displaying results..." || fail "the editor prompt stayed open"
  main=$(wait_window "Octaview File Reader by Tavrix") || fail "no main window after the editor prompt"
}

# Opens the $1 ("input", "output") file dialog from the main window with the
# keys $3..., a pause between them for a menu to open, then types the path
# $2 into it, or takes its proposal when $2 is empty.
choose_file() {
  local what=$1 path=$2 dlg
  shift 2
  focus "$main"
  xdotool key "$1"
  shift
  for key in "$@"; do
    sleep 0.3
    xdotool key "$key"
  done
  dlg=$(wait_window "Open") || fail "no $what file dialog"
  focus "$dlg"
  if [ -n "$path" ]; then type_path "$path"; else xdotool key Return; fi
  wait_gone "$dlg" Open || fail "the $what file dialog stayed open"
}

# Closes the main window and answers Yes to the question; sets `status` to
# the exit code of the program, process $1 of this shell.
close_with_yes() {
  local q
  focus "$main"
  xdotool key alt+F4
  q=$(wait_window "Confirm") || fail "no close question"
  focus "$q"
  xdotool key Return
  wait_exit "$1" || fail "the program did not end after Yes"
  wait "$1"
  status=$?
}
