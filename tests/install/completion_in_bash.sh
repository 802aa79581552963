#!/usr/bin/env bash
# The bash completions as a user meets them: typed into a real interactive
# bash in tmux, with bash's own word splitting (COMP_WORDBREAKS splits
# "--size=a" at "="), Tab pressed, the screen read back.
# Usage: completion_in_bash.sh COMPLETION_FILE...   (octaview-list's and octaview's)
set -uo pipefail
completions=()
for f in "$@"; do completions+=("$(realpath "$f")"); done
command -v tmux > /dev/null || { echo "FAIL: tmux is not installed (tools/setup.sh test installs it)"; exit 1; }
work=$(mktemp -d /tmp/octaview-completion.XXXXXX)
sock=$work/tmux.sock
t() { tmux -S "$sock" "$@"; }
trap 't kill-server 2> /dev/null; rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

mkdir "$work/files"
touch "$work/files/alpha.bin" "$work/files/beta.txt" "$work/files/all-files.txt"
cat > "$work/bashrc" << RC
PS1='$ '
bind 'set bell-style none'
for f in ${completions[*]}; do source "\$f"; done
cd "$work/files"
RC
t -f /dev/null new-session -d -x 150 -y 40 "env -i HOME=$work TERM=xterm PATH=$PATH bash --noprofile --rcfile $work/bashrc -i"

# Types TEXT, presses Tab twice, and waits for the screen to show PATTERN
# (an extended regular expression; tmux drops the blanks that end a line);
# with UNWANTED, the screen must not show that. The line is cleared afterwards.
expect_screen() {  # text, pattern, what [, unwanted]
  local text=$1 pattern=$2 what=$3 unwanted=${4:-} screen i
  t send-keys -l "$text"
  t send-keys Tab
  sleep 0.3
  t send-keys Tab
  for ((i = 0; i < 30; i++)); do
    screen=$(t capture-pane -p)
    grep -qE -- "$pattern" <<< "$screen" && break
    sleep 0.2
  done
  if grep -qE -- "$pattern" <<< "$screen" && { [ -z "$unwanted" ] || ! grep -qE -- "$unwanted" <<< "$screen"; }; then
    echo "ok: $what"
  else
    fail "$what: typed '$text' then Tab, the screen shows:"
    grep -v '^$' <<< "$screen" | tail -8
  fi
  t send-keys C-u
  t send-keys "clear" Enter
  sleep 0.3
}

# Wait for the prompt.
for ((i = 0; i < 50; i++)); do t capture-pane -p | grep -q '^\$ ' && break; sleep 0.1; done

expect_screen "octaview-list --size=" '1k +8k +all' "--size= offers the sizes"
expect_screen "octaview-list --size=a" '^\$ octaview-list --size=all$' "--size=a completes to all"
expect_screen "octaview-list --skip=1" '1k +1m' "--skip=1 offers the offsets"
expect_screen "octaview-list --encoding=w" '^\$ octaview-list --encoding=windows-1252$' "--encoding=w completes"
expect_screen "octaview-list --size=4k alp" '^\$ octaview-list --size=4k alpha.bin$' "after --size=4k, the input"
expect_screen "octaview-list --size=4k alpha.bin " 'beta.txt' "after --size=4k and INPUT, the listing"
expect_screen "octaview-list --size=8k alpha.bin out.txt " '^\$ octaview-list --size=8k alpha.bin out.txt$' \
  "nothing after INPUT and LISTING" 'beta.txt'
expect_screen "octaview --no" '^\$ octaview --notepad$' "octaview completes --notepad"
expect_screen "octaview --notepad be" '^\$ octaview --notepad beta.txt$' "octaview --notepad takes a file"
expect_screen "octaview alp" '^\$ octaview alpha.bin$' "octaview takes a file"
expect_screen "octaview alpha.bin " '^\$ octaview alpha.bin$' "octaview takes one file" 'beta.txt'
exit "$failed"
