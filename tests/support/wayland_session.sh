# Driving the real program natively on Wayland: a headless Weston, and the
# accessibility bus (AT-SPI) in place of key events, which no tool can send a
# Wayland client. Each step does what its keys do in the X session, through
# the control's own accessible action: a button's or menu item's press, a
# field's text set as typed. Sourced by the end-to-end scripts, beside
# x_session.sh, whose functions it mirrors; windows are named by title. The
# caller keeps an array `pids` of what to stop, and runs under a D-Bus session
# of its own (own_session_bus).

atspi_tool="$(dirname "${BASH_SOURCE[0]}")/atspi.py"
atspi() { /usr/bin/python3 "$atspi_tool" "$@"; }

# What the Wayland run needs beyond the X one; prints the first one missing.
wayland_missing() {
  local tool
  for tool in weston dbus-run-session dbus-send /usr/libexec/at-spi-bus-launcher; do
    command -v "$tool" >/dev/null || { echo "$tool"; return 0; }
  done
  ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 || { echo qt6-wayland; return 0; }
  /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo python3-pyatspi; return 0; }
  return 1
}

# Runs the calling script again under a D-Bus session bus of its own, with a
# private runtime folder (mode 0700) for Weston's socket and the
# accessibility bus; returns only inside that run. $@: the script's arguments.
own_session_bus() {
  [ -n "${OV_E2E_OWN_BUS:-}" ] && return 0
  local runtime status
  runtime=$(mktemp -d /tmp/octaview-e2e-runtime.XXXXXX)
  chmod 0700 "$runtime"
  XDG_RUNTIME_DIR="$runtime" OV_E2E_OWN_BUS=1 dbus-run-session -- bash "$0" "$@"
  status=$?
  rm -rf "$runtime"
  exit $status
}

# Starts a headless Weston on a socket of its own and the accessibility bus;
# sets WAYLAND_DISPLAY and the platform for the program. $1: a folder for logs.
start_wayland() {
  local socket="octaview-e2e-$$"
  weston --backend=headless-backend.so --socket="$socket" --idle-time=0 --width=1280 --height=1024 \
    > "$1/weston.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 600); do [ -S "$XDG_RUNTIME_DIR/$socket" ] && break; sleep 0.1; done
  [ -S "$XDG_RUNTIME_DIR/$socket" ] || return 1
  export WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
  # A headless Weston has no seat, and Qt's Wayland text input then crashes
  # drawing a focused field's caret (it asks the absent seat for its input):
  # the X desktop's compose input context stands in, as on a desktop without
  # an input method. Every real Wayland desktop has a seat.
  export QT_IM_MODULE=compose
  # Under ASan the graphics stack's leaks at exit are only told apart from
  # ours (tests/lsan.supp) with their whole call stacks.
  [ -z "${ASAN_OPTIONS:-}" ] || export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0"
  unset DISPLAY
  # The bus is up before the program starts, so it registers at once.
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
}

wait_window() { atspi wait "$1" >/dev/null 2>&1 && echo "$1"; }
wait_gone() { atspi wait-gone "$2" >/dev/null 2>&1; }
wait_file() {
  for _ in $(seq 1 600); do [ -s "$1" ] && return 0; sleep 0.1; done
  return 1
}
wait_exit() {
  for _ in $(seq 1 600); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  return 1
}

# The keys of the X session, in window $1, as the actions they stand for.
send_keys() {
  local window=$1
  shift
  case "$*" in
    alt+b) atspi press "$window" "Browse for the input file" "push button" ;;
    "alt+f t") atspi press "$window" "Output To..." "menu item" ;;
    alt+p) atspi press "$window" "Process" "push button" ;;
    alt+F4) atspi press "$window" "Close" "push button" ;;
    Return) atspi press "$window" "OK" "push button" ;;  # a message box's one button
    *) echo "no action stands for the keys: $*" >&2; return 1 ;;
  esac
}

# A path typed into the file dialog $1 and taken with its Open button.
type_path_into() {
  atspi set-text "$1" "File name:" "$2" && atspi press "$1" "Open" "push button"
}

# The same steps as x_session.sh's, reporting through the caller's fail().

answer_editor_prompt() {
  local dlg
  dlg=$(wait_window "Locate Editor for displaying results...") || fail "no editor prompt"
  # Whether the main window is already on the screen is the display server's
  # to say, not the accessibility bus's (to which a shown widget is showing
  # before it is mapped): the X run checks that order.
  type_path_into "$dlg" "$1" || fail "could not answer the editor prompt"
  wait_gone "$dlg" "$dlg" || fail "the editor prompt stayed open"
  main=$(wait_window "Octaview File Reader by Tavrix") || fail "no main window after the editor prompt"
}

choose_file() {
  local what=$1 path=$2 dlg
  shift 2
  send_keys "$main" "$@" || fail "could not open the $what file dialog"
  dlg=$(wait_window "Open") || fail "no $what file dialog"
  if [ -n "$path" ]; then
    type_path_into "$dlg" "$path" || fail "could not answer the $what file dialog"
  else
    atspi press "$dlg" "Open" "push button" || fail "could not answer the $what file dialog"
  fi
  wait_gone "$dlg" Open || fail "the $what file dialog stayed open"
}

close_with_yes() {
  local q
  send_keys "$main" alt+F4 || fail "could not close the main window"
  q=$(wait_window "Confirm") || fail "no close question"
  atspi press "$q" "Yes" "push button" || fail "could not answer the close question"
  wait_exit "$1" || fail "the program did not end after Yes"
  wait "$1"
  status=$?
}
