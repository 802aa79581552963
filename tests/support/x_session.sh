# Driving the real program on a real X server with real key events; sourced by
# the end-to-end scripts. The caller keeps an array `pids` of what to stop.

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
type_path() { xdotool key ctrl+a; xdotool type --delay 5 "$1"; sleep 0.2; xdotool key Return; }

# Waits until process $1 has ended (after the close question was answered).
wait_exit() {
  for _ in $(seq 1 $x_wait_steps); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  return 1
}
