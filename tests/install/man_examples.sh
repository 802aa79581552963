#!/usr/bin/env bash
# Every example in the EXAMPLES sections of both man pages, and the commands
# their text gives as examples elsewhere, run for real in a fresh folder with
# small inputs, each against the exit status it must end with. A page with
# an example missing from the table below fails too, so none goes unchecked.
# Usage: man_examples.sh BUILD_DIR
set -uo pipefail
build=$1
work=$(mktemp -d /tmp/octaview-man.XXXXXX)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# expected exit status, the page, then the command as the page shows it
examples=(
  "0 octaview-list octaview-list photo.jpg out.txt"
  "0 octaview-list octaview-list --size all photo.jpg - | less"
  "0 octaview-list gzip -c notes.txt | octaview-list -s 4k - -"
  "0 octaview-list head -c 64 /dev/urandom | octaview-list --size 0x40 - random.txt"
  "0 octaview-list head -c 4096 /dev/urandom | octaview-list --size all - out.txt"
  "0 octaview-list octaview-list --size 4k - out.txt < /dev/urandom"
  "1 octaview-list octaview-list missing.bin out.txt"
  "0 octaview-list octaview-list --compare old.bin new.bin - | less -S"
  "0 octaview-list octaview-list --find 0x49454E44 image.png - | less -S"
  "0 octaview-list octaview-list --skip 16 --size 8 image.png width.txt"
  "0 octaview-list octaview-list --reverse width.txt image.png"
  "0 octaview octaview --version"
  "0 octaview octaview-list --size 8k data.bin listing.txt"
)

# The commands of a page's EXAMPLES section, one a line, as a reader types
# them: the lines between .EX and .EE with groff's escapes undone.
page_examples() {
  sed -n '/^\.SH EXAMPLES/,/^\.SH /p' "$1" |
    sed -n '/^\.EX/,/^\.EE/{/^\.E[XE]/!p}' |
    sed -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" -e 's/\\e/\\/g'
}

for page in octaview octaview-list; do
  source_page=$build/dist/man/$page.1
  [ -f "$source_page" ] || { fail "$source_page is missing (build first)"; continue; }
  listed=$(for e in "${examples[@]}"; do read -r _ p cmd <<< "$e"; [ "$p" = "$page" ] && printf '%s\n' "$cmd"; done)
  # The examples named in the running text count too; those are listed but
  # not in EXAMPLES.
  shown=$(page_examples "$source_page")
  while IFS= read -r cmd; do
    grep -qxF -- "$cmd" <<< "$listed" || fail "$page(1) has an example the table lacks: $cmd"
  done <<< "$shown"
  while IFS= read -r cmd; do
    plain=$(sed -e 's/\\-/-/g' "$source_page")
    grep -qF -- "$cmd" <<< "$plain" || fail "$page(1) no longer shows: $cmd"
  done <<< "$listed"
done

# Small inputs, and the programs of this build first on the path; no display.
head -c 3000 /dev/urandom > "$work/photo.jpg"
head -c 9000 /dev/urandom > "$work/data.bin"
seq 1 2000 > "$work/notes.txt"
head -c 5000 /dev/urandom > "$work/old.bin"
{ head -c 1000 "$work/old.bin"; printf x; tail -c +1002 "$work/old.bin"; } > "$work/new.bin"
{ head -c 3000 /dev/urandom; printf IEND; } > "$work/image.png"
mkdir "$work/bin"
ln -s "$(realpath "$build/octaview-list")" "$work/bin/octaview-list"
ln -s "$(realpath "$build/octaview")" "$work/bin/octaview"

for e in "${examples[@]}"; do
  read -r expected page cmd <<< "$e"
  rm -f "$work"/out.txt "$work"/random.txt "$work"/listing.txt
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY PATH="$work/bin:$PATH" \
     timeout 60 bash -c "$cmd" > "$work/stdout" 2> "$work/stderr" < /dev/null)
  status=$?
  if [ "$status" -ne "$expected" ]; then
    fail "$page(1): '$cmd' ended with $status, not $expected: $(head -c 300 "$work/stderr")"
    continue
  fi
  # What each one makes: a listing, the version, or a message and no listing.
  if [ "$expected" -ne 0 ]; then
    grep -q '^octaview-list: ' "$work/stderr" || fail "$page(1): '$cmd' gave no message"
    [ ! -e "$work/out.txt" ] || fail "$page(1): '$cmd' left a listing"
  else
    case $cmd in
      *" out.txt"|*" random.txt"|*" listing.txt")
        grep -q 'File Name : ' "$work/${cmd##* }" || fail "$page(1): '$cmd' wrote no listing" ;;
      *" out.txt < "*)
        grep -q 'File Name : ' "$work/out.txt" || fail "$page(1): '$cmd' wrote no listing" ;;
      *" - -"|*" - | less")
        grep -q 'File Name : ' "$work/stdout" || fail "$page(1): '$cmd' printed no listing" ;;
      *"--find "*)
        grep -q '^ *Matches : [1-9]' "$work/stdout" || fail "$page(1): '$cmd' printed no match" ;;
      "octaview --version")
        grep -qx 'octaview [0-9.]*' "$work/stdout" || fail "'$cmd' printed: $(cat "$work/stdout")" ;;
    esac
    [ -s "$work/stderr" ] && fail "$page(1): '$cmd' said: $(cat "$work/stderr")"
  fi
  echo "ok: $cmd (exit $status)"
done
exit "$failed"
