#!/usr/bin/env bash
# Every long option that a program's --help lists appears in its man page,
# both in SYNOPSIS and in OPTIONS, so neither text forgets one the other has.
# Usage: man_options.sh BUILD_DIR
set -uo pipefail
build=$1
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# A section of a page's source, with groff's hyphens undone.
section() {  # page file, section name
  sed -n "/^\.SH $2\$/,/^\.SH /{/^\.SH /!p}" "$1" | sed -e 's/\\-/-/g'
}

for program in octaview octaview-list; do
  page=$build/dist/man/$program.1
  [ -f "$page" ] || { fail "$page is missing (configure first)"; continue; }
  help=$(env -i PATH=/usr/bin:/bin "$build/$program" --help) || { fail "$program --help failed"; continue; }
  # The option lines of the help: "  -h, --help  ...", "  --notepad FILE  ...".
  options=$(grep -E '^ +(-[A-Za-z], )?--[a-z]' <<< "$help" | grep -oE -- '--[a-z][a-z-]*' | sort -u)
  [ -n "$options" ] || { fail "$program --help lists no options"; continue; }
  synopsis=$(section "$page" SYNOPSIS)
  described=$(section "$page" OPTIONS)
  # The synopsis as words, without its macros: ".RB [ --skip" ".IR OFFSET ]"
  # reads "[ --skip OFFSET ]".
  synopsis_words=$(sed -e 's/^\.[A-Z]* *//' <<< "$synopsis" | tr '\n' ' ')
  for option in $options; do
    named="(^|[^a-z-])$option([^a-z-]|\$)"
    grep -qE -- "$named" <<< "$synopsis" || { fail "$program(1) SYNOPSIS lacks $option"; continue; }
    grep -qE -- "$named" <<< "$described" || { fail "$program(1) OPTIONS lacks $option"; continue; }
    # The value the help gives it ("--notepad FILE") is the one the page gives.
    value=$(grep -oE -- "(^|, | )$option [A-Z]+" <<< "$help" | head -1 | awk '{print $NF}')
    if [ -n "$value" ] && ! grep -qE -- "$option $value( |\]|\$)" <<< "$synopsis_words"; then
      fail "$program --help has '$option $value', its man page's SYNOPSIS does not"
      continue
    fi
    echo "ok: $program $option${value:+ $value}"
  done
done
exit "$failed"
