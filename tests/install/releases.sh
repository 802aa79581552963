#!/usr/bin/env bash
# The release history (NEWS) made into the Debian changelog and the metainfo's
# <releases> by dist/releases.cmake: a history of three releases comes out
# whole, newest first, each with its date, in a changelog dpkg reads and a
# metainfo appstreamcli accepts; a history that is wrong stops with a message
# that says what to fix; and configuring a tree whose project(VERSION) has no
# entry in NEWS fails. Usage: releases.sh SOURCE_DIR
set -uo pipefail
source_dir=$(realpath "$1")
generator=$source_dir/dist/releases.cmake
work=$(mktemp -d /tmp/octaview-releases.XXXXXX)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }
for tool in dpkg-parsechangelog appstreamcli; do
  command -v "$tool" > /dev/null || { echo "FAIL: $tool is not installed (tools/setup.sh test installs it)"; exit 1; }
done

generate() {  # history version; writes $work/changelog and $work/releases.xml
  rm -f "$work/changelog" "$work/releases.xml"
  cmake -DHISTORY="$1" -DVERSION="$2" -DMAINTAINER="Tavrix <octaview@tavrix.com>" \
    -DCHANGELOG="$work/changelog" -DRELEASES_XML="$work/releases.xml" -P "$generator" > "$work/log" 2>&1
}

# 1. Three releases, with what XML and CMake lists would trip on.
cat > "$work/NEWS" <<'HISTORY'
A preface, not a release (1.0.0 is mentioned here).

2.0.0 (2027-03-01)
Listings of devices & pipes; [brackets] stay.
- octaview-list reads <stdin> only as far as it lists.
- A change whose text goes on
  over a second line.

1.1.0 (2027-01-15)
- Only a change; no paragraph.

1.0.0 (2026-12-17)
The first release.
HISTORY
if ! generate "$work/NEWS" 2.0.0; then
  fail "a valid history was refused: $(cat "$work/log")"
else
  entries=$(dpkg-parsechangelog -l "$work/changelog" --format rfc822 --all)
  got=$(sed -n 's/^Version: //p' <<< "$entries" | tr '\n' ' ')
  [ "$got" = "2.0.0 1.1.0 1.0.0 " ] || fail "the changelog's versions: $got"
  got=$(sed -n 's/^Date: //p' <<< "$entries" | tr '\n' '|')
  [ "$got" = "Mon, 01 Mar 2027 12:00:00 +0000|Fri, 15 Jan 2027 12:00:00 +0000|Thu, 17 Dec 2026 12:00:00 +0000|" ] ||
    fail "the changelog's dates: $got"
  grep -qx '  \* Listings of devices & pipes; \[brackets\] stay\.' "$work/changelog" || fail "the changelog lost the paragraph: $(cat "$work/changelog")"
  grep -qx '    over a second line\.' "$work/changelog" || fail "the changelog lost a change's second line"
  got=$(sed -n 's/.*<release version="\([^"]*\)" date="\([^"]*\)">.*/\1 \2/p' "$work/releases.xml" | tr '\n' '|')
  [ "$got" = "2.0.0 2027-03-01|1.1.0 2027-01-15|1.0.0 2026-12-17|" ] || fail "the metainfo's releases: $got"
  grep -qF '<p>Listings of devices &amp; pipes; [brackets] stay.</p>' "$work/releases.xml" || fail "the metainfo's paragraph: $(cat "$work/releases.xml")"
  grep -qF '<li>octaview-list reads &lt;stdin&gt; only as far as it lists.</li>' "$work/releases.xml" || fail "a change is not escaped"
  grep -qF '<li>A change whose text goes on over a second line.</li>' "$work/releases.xml" || fail "a change's two lines are not one"
  # The whole metainfo, with these releases, as software centres read it.
  sed -e "/@OCTAVIEW_RELEASES_XML@/{r $work/releases.xml" -e 'd}' \
    "$source_dir/dist/com.tavrix.octaview.metainfo.xml.in" > "$work/com.tavrix.octaview.metainfo.xml"
  out=$(appstreamcli validate --pedantic --no-net "$work/com.tavrix.octaview.metainfo.xml" 2>&1) || fail "appstreamcli validate: $out"
  grep -E '^[EW]:' <<< "$out" && fail "appstreamcli validate --pedantic: $out"
fi

# 2. Histories that must be refused, and the words that say why.
refused=(
  "project(VERSION) is 2.1.0, but the newest release here is 2.0.0|2.1.0|$(cat "$work/NEWS")"
  "releases go newest first|2.0.0|$(printf '2.0.0 (2027-03-01)\n- a\n\n2.1.0 (2027-02-01)\n- b\n')"
  "releases go newest first|2.0.0|$(printf '2.0.0 (2027-03-01)\n- a\n\n1.0.0 (2027-04-01)\n- b\n')"
  "release 2.0.0 has no real date|2.0.0|$(printf '2.0.0 (2027-02-30)\n- a\n')"
  "release 2.0.0 says nothing|2.0.0|$(printf '2.0.0 (2027-02-01)\n\n1.0.0 (2026-12-17)\n- b\n')"
  "no release in it|2.0.0|$(printf 'Only a preface.\n')"
  "line 2 is longer than 72 characters|2.0.0|$(printf '2.0.0 (2027-02-01)\n- %080d\n' 0)"
  "line 4 is neither a release|2.0.0|$(printf '2.0.0 (2027-02-01)\n- a\n\n  stray\n')"
)
for case in "${refused[@]}"; do
  IFS='|' read -r words version history <<< "$case"
  history=${case#*|*|}
  printf '%s\n' "$history" > "$work/bad"
  if generate "$work/bad" "$version"; then
    fail "accepted, though it must say '$words': $(head -3 "$work/bad")"
  elif ! tr -s ' \n' ' ' < "$work/log" | grep -qF -- "$words"; then
    fail "refused without saying '$words': $(cat "$work/log")"
  else
    echo "ok: refused, saying: $words"
  fi
done

# 3. A version bump with no entry in NEWS stops the configure of the tree.
mkdir "$work/tree"
(cd "$source_dir" && tar --exclude='./build*' --exclude=./.git -cf - .) | tar -C "$work/tree" -xf -
sed -i 's/^project(Octaview VERSION [0-9.]*/project(Octaview VERSION 99.0.0/' "$work/tree/CMakeLists.txt"
grep -q 'VERSION 99.0.0' "$work/tree/CMakeLists.txt" || fail "could not bump the version of the copy"
if cmake -S "$work/tree" -B "$work/tree/b" -DOCTAVIEW_GUI=OFF > "$work/configure.log" 2>&1; then
  fail "configure of a tree at 99.0.0 with no such release in NEWS succeeded"
elif ! tr -s ' \n' ' ' < "$work/configure.log" | grep -qF "project(VERSION) is 99.0.0, but the newest release here is"; then
  fail "configure failed without saying why: $(tail -20 "$work/configure.log")"
else
  echo "ok: configure stops at a version with no release in NEWS"
fi

[ "$failed" -eq 0 ] && echo "PASS: NEWS makes the changelog and the releases, and a wrong one is refused"
exit "$failed"
