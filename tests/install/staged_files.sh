#!/usr/bin/env bash
# An install staged into a DESTDIR: every file in its place, nothing else, and
# each one valid for the tool that reads it (the desktop menu, the software
# centre, man, bash). Usage: staged_files.sh BUILD_DIR
set -uo pipefail
build=$1
here=$(dirname "$0")

for tool in desktop-file-validate appstreamcli man rsvg-convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (tools/setup.sh installs it)"
    exit 77
  fi
done

source "$here/stage.sh"
stage_install "$build"
trap 'rm -rf "$stage"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

id=com.tavrix.octaview
sizes="16 22 24 32 48 64 128 256"
expected=(
  bin/octaview
  bin/octaview-list
  share/applications/$id.desktop
  share/metainfo/$id.metainfo.xml
  share/icons/hicolor/scalable/apps/$id.svg
  share/man/man1/octaview.1.gz
  share/man/man1/octaview-list.1.gz
  share/bash-completion/completions/octaview-list
  share/bash-completion/completions/octaview
  share/octaview/installed
)
for package in octaview octaview-list; do
  for doc in copyright changelog.gz README.md.gz NEWS.gz; do expected+=("share/doc/$package/$doc"); done
done
for n in $sizes; do expected+=("share/icons/hicolor/${n}x${n}/apps/$id.png"); done

# 1. Exactly these files, non-empty; the programs executable by everyone.
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . -type f -printf '%P\n' | sort) ||
  fail "the staged files differ from the list above (< missing, > unexpected)"
for f in "${expected[@]}"; do [ -s "$prefix/$f" ] || fail "$f is missing or empty"; done
for f in bin/octaview bin/octaview-list; do
  [ "$(stat -c %a "$prefix/$f")" = 755 ] || fail "$f has mode $(stat -c %a "$prefix/$f")"
done

# 2. The desktop entry: valid, and it starts the installed program with the
#    installed icon.
desktop=$prefix/share/applications/$id.desktop
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate failed"
[ -z "$out" ] || fail "desktop-file-validate: $out"
exec_line=$(sed -n '/^\[Desktop Entry\]/,/^\[Desktop Action/s/^Exec=//p' "$desktop")
[ -x "$prefix/bin/${exec_line%% *}" ] || fail "Exec=$exec_line is not an installed program"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "Icon=$icon is not installed"
grep -Eq '^Categories=(.*;)?(Development|System);' "$desktop" || fail "Categories: $(grep ^Categories "$desktop")"
# Offered by file managers for any file, which it is handed as one path.
[ "$exec_line" = "octaview %f" ] || fail "Exec=$exec_line, not 'octaview %f'"
grep -qx 'MimeType=application/octet-stream;' "$desktop" || fail "MimeType: $(grep ^MimeType "$desktop")"
# Its action "Show Bytes" opens the file's live listing in the Notepad.
grep -qx 'Actions=ShowBytes;' "$desktop" || fail "Actions: $(grep ^Actions "$desktop")"
action_exec=$(sed -n '/^\[Desktop Action ShowBytes\]/,/^\[/s/^Exec=//p' "$desktop")
[ "$action_exec" = "octaview --bytes %f" ] || fail "Show Bytes: Exec=$action_exec, not 'octaview --bytes %f'"

# 3. The AppStream metadata: valid alone and together with the desktop entry,
#    with a description and a screenshot.
metainfo=$prefix/share/metainfo/$id.metainfo.xml
out=$(appstreamcli validate --pedantic --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $out"
grep -E '^[EW]:' <<< "$out" && fail "appstreamcli validate --pedantic: $out"
out=$(appstreamcli validate-tree --no-net "$prefix" 2>&1) || fail "appstreamcli validate-tree: $out"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "metainfo names no launchable $id.desktop"
grep -q '<description>' "$metainfo" || fail "metainfo has no description"
grep -q '<screenshot type="default">' "$metainfo" || fail "metainfo has no screenshot"
for tag in '<project_license>MIT</project_license>' '<url type="help">' '<url type="bugtracker">'; do
  grep -qF "$tag" "$metainfo" || fail "metainfo lacks $tag"
done
# Every release of NEWS ("VERSION (YYYY-MM-DD)" lines, newest first), with
# its date, in the metainfo and in the changelog, the newest with notes.
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
history=$(sed -n 's/^\([0-9][0-9.]*\) (\([0-9-]*\))$/\1 \2/p' "$source_dir/NEWS")
[ -n "$history" ] || fail "NEWS names no release"
releases=$(sed -n 's/.*<release version="\([^"]*\)" date="\([^"]*\)">.*/\1 \2/p' "$metainfo")
[ "$releases" = "$history" ] || fail "the metainfo's releases differ from NEWS: $(diff <(echo "$history") <(echo "$releases"))"
version=${history%% *}
notes=$(sed -n "/<release version=\"$version\"/,/<\/release>/p" "$metainfo")
grep -q '<li>' <<< "$notes" || fail "the metainfo has no notes for release $version"

# The licence, as Debian reads it, and the history in Debian's format.
copyright=$prefix/share/doc/octaview/copyright
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright" || fail "copyright is not DEP-5"
grep -qx 'License: Expat' "$copyright" || fail "copyright names no licence"
if command -v dpkg-parsechangelog > /dev/null; then
  gzip -dc "$prefix/share/doc/octaview/changelog.gz" > "$stage/changelog"
  parsed=$(dpkg-parsechangelog -l "$stage/changelog" --format rfc822 --all 2>&1)
  entries=$(paste -d ' ' <(sed -n 's/^Version: //p' <<< "$parsed") \
    <(sed -n 's/^Date: //p' <<< "$parsed" | while read -r d; do date -u -d "$d" +%F; done))
  [ "$entries" = "$history" ] || fail "changelog.gz's entries differ from NEWS: $(diff <(echo "$history") <(echo "$entries")) $parsed"
fi

# 4. Icons: the SVG renders, each PNG is as large as its folder says.
rsvg-convert "$prefix/share/icons/hicolor/scalable/apps/$id.svg" > /dev/null || fail "the SVG icon does not render"
for n in $sizes; do
  png=$prefix/share/icons/hicolor/${n}x${n}/apps/$id.png
  # The PNG signature, then IHDR: width and height as 32-bit big-endian numbers.
  [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png is not a PNG"
  size=$(od -An -tu1 -j16 -N8 "$png" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')
  [ "$size" = "${n}x${n}" ] || fail "$png is $size"
done

# 5. Man pages: they render without a warning and name their program.
for page in octaview octaview-list; do
  file=$prefix/share/man/man1/$page.1.gz
  warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$file" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man --warnings $page.1: $warnings"
  MANWIDTH=80 man -E UTF-8 -l "$file" 2>/dev/null | grep -q "^ *$page - " || fail "$page.1 has no NAME line for $page"
done

# 6. Bash completion: options, the sizes after --size, the offsets after --skip,
# the encodings after --encoding, files, and "-".
completion=$prefix/share/bash-completion/completions/octaview-list
mkdir "$stage/files" && touch "$stage/files/alpha.bin" "$stage/files/beta.txt" "$stage/files/--other.bin"
complete_line() {  # the words of a command line, the last one being completed
  (cd "$stage/files" && bash -c '
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    _octaview_list
    [ ${#COMPREPLY[@]} -eq 0 ] || printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | tr "\n" " "' _ "$completion" "$@")
}
check_completion() {  # expected, then the words
  local expected=$1; shift
  local got
  got=$(complete_line "$@")
  [ "$got" = "$expected" ] || fail "completing '$*': got '$got', expected '$expected'"
}
check_completion "-- --compare --encoding --find --force --help --reverse --size --skip --version " octaview-list --
check_completion "--size --skip " octaview-list --s
check_completion "1k 8k all " octaview-list --size ""
check_completion "all " octaview-list -s a
check_completion "--size=1k --size=8k --size=all " octaview-list --size=
check_completion "0 1k 1m 4k " octaview-list --skip ""
check_completion "--skip=1k --skip=1m " octaview-list --skip=1
check_completion "- --other.bin alpha.bin beta.txt " octaview-list -j 4k ""
check_completion "utf-8 windows-1252 " octaview-list --encoding ""
check_completion "windows-1252 " octaview-list --encoding w
check_completion "--encoding=utf-8 " octaview-list --encoding=u
check_completion "- --other.bin alpha.bin beta.txt " octaview-list --encoding utf-8 ""
check_completion "alpha.bin " octaview-list al
check_completion "- --other.bin alpha.bin beta.txt " octaview-list ""
check_completion "- --other.bin alpha.bin beta.txt " octaview-list --size 8k in.bin ""
check_completion "- -- --compare --encoding --find --force --help --reverse --size --skip --version " octaview-list -
check_completion "" octaview-list in.bin out.txt ""
check_completion "" octaview-list --version ""
check_completion "--other.bin " octaview-list -- --o
# A PATTERN is typed; what follows it are files.
check_completion "" octaview-list --find ""
check_completion "- --other.bin alpha.bin beta.txt " octaview-list --find 0d0a ""
check_completion "" octaview-list --find 0d0a in.bin out.txt ""

[ "$failed" -eq 0 ] && echo "PASS: the staged files are in place and valid"
exit "$failed"
