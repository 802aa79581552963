# The steps and checks the first-run scripts share (tests/e2e/first_run.sh,
# first_run_wayland.sh); sourced by them after the session's own functions
# (x_session.sh or wayland_session.sh), which these call. A run lives in
# $work: the program copied alone into app/, so its settings file
# (Octaview.INI) lands there, a 3000-byte input in data/, the listing in out/.
# Failures go through the caller's fail().

# Copies the program $1 into app/ and writes the input.
prepare_first_run() {
  mkdir -p "$work/app" "$work/data" "$work/out"
  cp "$1" "$work/app/octaview"
  head -c 3000 /dev/urandom > "$work/data/input.bin"
}

# Starts the copy, its output in app.log; sets `app` to its process.
start_first_run() {
  "$work/app/octaview" > "$work/app.log" 2>&1 &
  app=$!
}

# Chooses the input with its Browse button (Alt+B, the first one), then the
# listing through File, Output To... (a new file: no question).
choose_input_and_listing() {
  choose_file input "$work/data/input.bin" alt+b
  choose_file output "$work/out/listing.txt" alt+f t
}

# The listing is byte-exact: the same as octaview-list ($1) gives for the
# first 1 KB, with the size the window showed (3000) as its total; and the
# settings file records both files.
check_listing_and_settings() {
  "$1" --size 1k "$work/data/input.bin" "$work/expected.txt" || fail "octaview-list failed"
  cmp "$work/expected.txt" "$work/out/listing.txt" || fail "the listing differs from the expected bytes"
  grep -q "^Input=$work/data/input.bin" "$work/app/Octaview.INI" || fail "input not recorded"
  grep -q "^Output=$work/out/listing.txt" "$work/app/Octaview.INI" || fail "output not recorded"
}

# Closing asks; Yes ends the program (process $1) with exit code 0.
close_expecting_success() {
  close_with_yes "$1"
  [ "$status" -eq 0 ] || { cat "$work/app.log"; fail "exit code $status"; }
}
