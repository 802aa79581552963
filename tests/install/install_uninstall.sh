#!/usr/bin/env bash
# `make install` then `make uninstall` (tools/install.sh) into a DESTDIR:
# after the uninstall nothing of ours is left, and everything that was there
# before is, as it was: someone else's desktop entry, an empty folder of
# theirs on one of our paths. Installed twice first, so the second install
# (which creates no folder) must not lose the first one's folders. A DESTDIR
# that did not exist, with another prefix, is removed whole.
# Usage: install_uninstall.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$1
build=$2
work=$(mktemp -d /tmp/octaview-uninstall.XXXXXX)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }
record=$work/record.txt
run() {  # install|uninstall DESTDIR PREFIX
  DESTDIR=$2 PREFIX=$3 bash "$source_dir/tools/install.sh" "$1" "$build" "$record" > "$work/log" 2>&1 ||
    { fail "$1 into $2$3 failed: $(tail -5 "$work/log")"; return 1; }
}
# Every entry's kind, mode and path, and a file's size (a folder's own size
# need not shrink back once it held more names).
tree() { (cd "$1" && find . \( -type d -printf '%y %m - %P\n' \) -o -printf '%y %m %s %P\n' | LC_ALL=C sort); }

# 1. A DESTDIR with someone else's files on our paths.
root=$work/root
mkdir -p "$root/usr/share/applications" "$root/usr/share/icons/hicolor/48x48/apps" "$root/usr/bin"
echo '[Desktop Entry]' > "$root/usr/share/applications/other.desktop"
echo 'theirs' > "$root/usr/bin/other-tool"
before=$(tree "$root")
run install "$root" /usr && run install "$root" /usr || exit 1
[ -x "$root/usr/bin/octaview-list" ] || fail "the install put no octaview-list in $root/usr/bin"
[ -f "$root/usr/share/metainfo/com.tavrix.octaview.metainfo.xml" ] || fail "the install put no metainfo in place"
# What the install put there is exactly what cmake --install puts there.
DESTDIR=$work/plain cmake --install "$build" --strip --prefix /usr > /dev/null 2>&1 || fail "cmake --install failed"
ours=$(cd "$work/plain" && find . ! -type d -printf '%P\n' | LC_ALL=C sort)
added=$(diff <(echo "$before") <(tree "$root") | sed -n 's/^> [^ ]* [^ ]* [^ ]* //p' | while read -r p; do [ -d "$root/$p" ] || echo "$p"; done | LC_ALL=C sort)
[ "$ours" = "$added" ] || fail "the installed files differ from cmake --install's: $(diff <(echo "$ours") <(echo "$added"))"
run uninstall "$root" /usr || exit 1
after=$(tree "$root")
[ "$before" = "$after" ] || fail "after uninstall, $root differs from before the install (< before, > after):
$(diff <(echo "$before") <(echo "$after"))"
[ ! -e "$record" ] || fail "the record still holds: $(cat "$record")"

# 2. A DESTDIR that did not exist, another prefix: gone again, and what is
# installed there is on record while it is installed.
fresh=$work/new/stage
run install "$fresh" /opt/octaview || exit 1
grep -q "	folder	$work/new\$" "$record" || fail "the record does not name $work/new as made by the install"
run uninstall "$fresh" /opt/octaview || exit 1
[ ! -e "$work/new" ] || fail "left behind: $(cd "$work" && find new)"

# 3. Nothing on record for a place: said, and a failure.
if DESTDIR=$work/elsewhere PREFIX=/usr bash "$source_dir/tools/install.sh" uninstall "$build" "$record" > "$work/log" 2>&1; then
  fail "uninstall of a place with nothing on record succeeded"
fi
grep -q "nothing installed" "$work/log" || fail "uninstall of nothing said: $(cat "$work/log")"

[ "$failed" -eq 0 ] && echo "PASS: uninstall removes what install put there, and only that"
exit "$failed"
