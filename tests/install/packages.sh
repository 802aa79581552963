#!/usr/bin/env bash
# The two Debian packages of a finished build: octaview-list holds the
# command, its man page and completion and needs only the C and C++
# libraries; octaview holds the window and depends on that very version of
# octaview-list; octaview-list takes over the files the single octaview
# package of 1.0.0 held (Breaks and Replaces). Packed twice, with the build's
# files touched in between, they are the same bytes: every file is dated the
# day of the newest release in NEWS.
# Usage: packages.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$(realpath "$1")
build=$(realpath "$2")
work=$(mktemp -d /tmp/octaview-packages.XXXXXX)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

pack() {  # folder
  (cd "$build" && cpack -G DEB -B "$1" > "$1.log" 2>&1) || { cat "$1.log"; echo "FAIL: cpack failed"; exit 1; }
}
pack "$work/one"
# Newer dates on everything the packages are made from.
sleep 1
find "$build/dist" -type f -exec touch {} +
touch "$build/octaview" "$build/octaview-list"
pack "$work/two"

version=$(sed -n 's/^project(Octaview VERSION \([0-9.]*\) .*/\1/p' "$source_dir/CMakeLists.txt")
newest=$(grep -m1 -E '^[0-9]+(\.[0-9]+)* \([0-9-]+\)$' "$source_dir/NEWS" | sed 's/.*(\(.*\))/\1/')
for package in octaview-list octaview; do
  deb=${package}_${version}_$(dpkg --print-architecture).deb
  [ -f "$work/one/$deb" ] || { fail "no $deb"; continue; }
  one=$(sha256sum < "$work/one/$deb")
  two=$(sha256sum < "$work/two/$deb")
  [ "$one" = "$two" ] && echo "ok: $deb packs the same twice" || fail "$deb differs from one packing to the next"
  dates=$(dpkg-deb -c "$work/one/$deb" | awk '{print $4}' | sort -u)
  [ "$dates" = "$newest" ] || fail "$deb holds files dated $(tr '\n' ' ' <<< "$dates"), not $newest (NEWS)"
  dpkg-deb -c "$work/one/$deb" | awk '{print $6}' | sort > "$work/$package.files"
  grep -q "usr/share/doc/$package/README.md.gz" "$work/$package.files" || fail "$deb has no README"
  grep -q "usr/share/doc/$package/NEWS.gz" "$work/$package.files" || fail "$deb has no NEWS"
done

list=$work/one/octaview-list_${version}_$(dpkg --print-architecture).deb
window=$work/one/octaview_${version}_$(dpkg --print-architecture).deb
[ -f "$list" ] && [ -f "$window" ] || exit 1
for file in ./usr/bin/octaview-list ./usr/share/man/man1/octaview-list.1.gz \
  ./usr/share/bash-completion/completions/octaview-list; do
  grep -qx "$file" "$work/octaview-list.files" || fail "octaview-list lacks $file"
  grep -qx "$file" "$work/octaview.files" && fail "octaview also holds $file"
done
grep -qx ./usr/bin/octaview "$work/octaview.files" || fail "octaview lacks its program"
grep -qx ./usr/share/bash-completion/completions/octaview "$work/octaview.files" || fail "octaview lacks its completion"
depends=$(dpkg-deb -f "$list" Depends)
for library in $(tr ',' '\n' <<< "$depends" | awk '{print $1}'); do
  case $library in libc6 | libgcc-s1 | libstdc++6) ;; *) fail "octaview-list depends on $library" ;; esac
done
dpkg-deb -f "$window" Depends | grep -q "octaview-list (= $version)" || fail "octaview does not depend on octaview-list $version"
for field in Breaks Replaces; do
  [ "$(dpkg-deb -f "$list" "$field")" = "octaview (<< 1.1.0)" ] || fail "octaview-list's $field: $(dpkg-deb -f "$list" "$field")"
done
[ "$failed" -eq 0 ] && echo "PASS: two packages, reproducible, split as they should be"
exit "$failed"
