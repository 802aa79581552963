#!/usr/bin/env bash
# A minimal install has only the fonts the package depends on (the first of
# each set of alternatives, as apt chooses): with only those, fontconfig's
# sans-serif must be a proportional font, and the first start's "Locate
# Editor..." dialog must show in one with nothing cut.
# Usage: minimal_fonts.sh BUILD_DIR [PICTURE.png]
set -uo pipefail
build=$(realpath "$1")
picture=${2:-}
work=$(mktemp -d /tmp/octaview-fonts.XXXXXX)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

depends=$(sed -n 's/^set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
[ -n "$depends" ] || { echo "FAIL: no Depends of the octaview package in $build/CPackConfig.cmake"; exit 1; }
fonts=()
IFS=',' read -r -a sets <<< "$depends"
for set in "${sets[@]}"; do
  first=${set%%|*}
  first=$(tr -d ' ' <<< "${first%%(*}")
  case $first in fonts-*) fonts+=("$first") ;; esac
done
[ "${#fonts[@]}" -gt 0 ] || { echo "FAIL: the package depends on no font: $depends"; exit 1; }
echo "the package's fonts: ${fonts[*]}"

# A fontconfig set-up with the system's rules and only those fonts.
{
  echo '<?xml version="1.0"?><!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd"><fontconfig>'
  for package in "${fonts[@]}"; do
    files=$(dpkg -L "$package" 2>/dev/null | grep -E '\.(ttf|otf)$') ||
      { echo "FAIL: $package is not installed here (tools/setup.sh test installs it)" >&2; exit 1; }
    sed 's|/[^/]*$||' <<< "$files" | sort -u | sed 's|.*|<dir>&</dir>|'
  done
  echo "<include ignore_missing=\"yes\">/etc/fonts/conf.d</include><cachedir>$work/cache</cachedir></fontconfig>"
} > "$work/fonts.conf" || exit 1
export FONTCONFIG_FILE=$work/fonts.conf

for family in sans-serif "Sans Serif"; do
  got=$(fc-match -f '%{family[0]}|%{spacing}' "$family")
  echo "fc-match '$family': $got"
  [ -n "${got%|*}" ] || fail "fontconfig finds no font for '$family'"
  [ "${got#*|}" != 100 ] || fail "'$family' is ${got%|*}, a fixed-pitch font"
done

# The dialog, in a folder like the one it first opens in.
mkdir "$work/folder"
for name in NotePad.EXE explorer.exe "Windows Update.log" system.ini; do
  head -c $((RANDOM * 40)) /dev/zero > "$work/folder/$name"
done
mkdir "$work/folder/System32"
touch -d '2026-12-17 17:45' "$work/folder"/*
"$build/tests/install/octaview-fonts-dialog" "$work/folder" ${picture:+"$picture"} || failed=1
[ "$failed" -eq 0 ] && echo "PASS: with only the package's fonts, the dialog is proportional and nothing is cut"
exit "$failed"
