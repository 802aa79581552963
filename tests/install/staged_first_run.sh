#!/usr/bin/env bash
# The first run of an installed copy, as a new user meets it: a staged install
# whose files belong to root, started through its desktop entry by an
# unprivileged user (uid 65534) with a fresh home folder, on a real X server
# with a window manager, driven with real keys. The settings and the proposed
# listing must land in that user's own folder and nothing may be written
# beside the program. Usage: staged_first_run.sh BUILD_DIR
set -uo pipefail
build=$1
here=$(dirname "$0")
user=65534

for tool in Xvfb openbox xdotool setpriv; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (tools/setup.sh installs it)"
    exit 77
  fi
done
if [ "$(id -u)" -ne 0 ]; then
  if [ "${OCTAVIEW_REQUIRE_ROOT_TESTS:-}" = 1 ]; then
    echo "FAIL: needs root to start the program as another user, and OCTAVIEW_REQUIRE_ROOT_TESTS=1"
    exit 1
  fi
  echo "SKIP: run as root, to start the program as another user"
  exit 77
fi

source "$here/stage.sh"
stage_install "$build"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$stage"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  [ -s "$stage/app.log" ] && { echo "program output:"; cat "$stage/app.log"; }
  if command -v xwd >/dev/null && [ -n "${DISPLAY:-}" ]; then
    xwd -root -silent > /tmp/octaview-staged-failure.xwd 2>/dev/null && echo "screen saved to /tmp/octaview-staged-failure.xwd"
  fi
  exit 1
}
source "$here/../support/x_session.sh"
# The staged tree as a list of names, sizes, modes and times: compared after
# the run, it shows anything written beside the program.
snapshot() { (cd "$prefix" && find . -printf '%P %s %m %T@\n' | sort); }

# The user's home: theirs alone, with a documents folder named as a desktop
# session names it, and no settings yet. A runtime folder of their own too,
# as a login session gives one.
home=$stage/home
mkdir -m 700 "$home" "$stage/runtime" "$stage/data"
mkdir -m 700 "$home/.config" "$home/Dokumente"
printf 'XDG_DESKTOP_DIR="$HOME/Desktop"\nXDG_DOCUMENTS_DIR="$HOME/Dokumente"\n' > "$home/.config/user-dirs.dirs"
chown -R "$user:$user" "$home" "$stage/runtime"
chmod 755 "$stage/data"
head -c 3000 /dev/urandom > "$stage/data/input.bin"
chmod 644 "$stage/data/input.bin"
cat > "$home/editor.sh" <<SH
#!/bin/sh
for a in "\$@"; do printf '%s\n' "\$a"; done > "$home/editor.args"
SH
chmod 755 "$home/editor.sh"
chown "$user:$user" "$home/editor.sh"
before=$(snapshot)

start_x "$stage" || fail "Xvfb did not start"

# Started as the menu starts it: the desktop entry's command, found on PATH.
# The sanitizer build's options go along; nothing else of this environment.
# The user may not be able to read a suppressions file in root's checkout:
# it goes along as a copy.
passed=()
for v in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
  value=${!v:-}
  [ -n "$value" ] || continue
  if [[ $value =~ (^|:)suppressions=([^:]*) ]]; then
    copy=$stage/$v.supp
    cp "${BASH_REMATCH[2]}" "$copy" && chmod 644 "$copy"
    value=${value/suppressions=${BASH_REMATCH[2]}/suppressions=$copy}
  fi
  passed+=("$v=$value")
done
exec_line=$(sed -n 's/^Exec=//p' "$prefix/share/applications/com.tavrix.octaview.desktop")
[ -n "$exec_line" ] || fail "the desktop entry has no Exec line"
# Started from the menu, with no file: the launcher drops the %f.
exec_line=${exec_line// %f/}
setpriv --reuid="$user" --regid="$user" --clear-groups \
  env -i -C "$home" HOME="$home" XDG_RUNTIME_DIR="$stage/runtime" DISPLAY="$DISPLAY" PATH="$prefix/bin:/usr/bin:/bin" "${passed[@]}" \
  sh -c "exec $exec_line" > "$stage/app.log" 2>&1 &
app=$!

config=$home/.config/octaview
ini=$config/Octaview.INI

# 1. The editor prompt, before the main window.
answer_editor_prompt "$home/editor.sh"
grep -q "^Editor=$home/editor.sh" "$ini" 2>/dev/null || fail "editor not recorded in $ini"
[ "$(stat -c '%u %a' "$config")" = "$user 700" ] || fail "$config: owner and mode $(stat -c '%u %a' "$config")"
[ "$(stat -c '%u' "$ini")" = "$user" ] || fail "$ini is not the user's"

# 2. The input file.
choose_file input "$stage/data/input.bin" alt+b

# 3. The listing: the proposal taken as it is.
choose_file output "" alt+f t

# 4. Process; the editor gets the listing, which is Output.txt in the
#    documents folder, not among the settings.
focus "$main"
xdotool key alt+p
box=$(wait_window "Octaview File reader") || fail "no completion message"
focus "$box"
xdotool key Return
wait_gone "$box" "Octaview File reader" || fail "the completion box stayed open"
wait_file "$home/editor.args" || fail "the editor was not started"
listing=$home/Dokumente/Output.txt
[ "$(cat "$home/editor.args")" = "$listing" ] || fail "editor arguments: $(cat "$home/editor.args")"
[ ! -e "$config/Output.txt" ] || fail "a listing was written among the settings"

# 5. A correct listing, and both paths remembered in the user's settings.
"$prefix/bin/octaview-list" --size 1k "$stage/data/input.bin" "$stage/expected.txt" || fail "octaview-list failed"
cmp "$stage/expected.txt" "$listing" || fail "the listing differs from the expected bytes"
grep -q "^Input=$stage/data/input.bin" "$ini" || fail "input not recorded"
grep -q "^Output=$listing" "$ini" || fail "output not recorded"

# 6. Closing asks; Yes ends the program with exit code 0.
close_with_yes "$app"
[ "$status" -eq 0 ] || fail "exit code $status"

# 7. Nothing was written beside the program or anywhere in the installed tree.
after=$(snapshot)
[ "$before" = "$after" ] || fail "the installed tree changed: $(diff <(echo "$before") <(echo "$after"))"
echo "PASS: an installed copy's first run keeps its settings in $config and its listing in $home/Dokumente"
