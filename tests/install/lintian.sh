#!/usr/bin/env bash
# lintian on the Debian packages of a finished build (the two that `make
# package` makes, built here into a temporary folder), showing every tag down
# to info and pedantic ones (--display-info --pedantic; --info only adds each
# tag's explanation): no error, no warning and no info or pedantic tag that
# tests/install/lintian-info.txt does not explain (one "tag: reason" a line).
# Needs no network.
# Usage: lintian.sh BUILD_DIR
set -uo pipefail
build=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
if ! command -v lintian > /dev/null; then
  echo "FAIL: lintian is not installed (tools/setup.sh test installs it)"
  exit 1
fi
work=$(mktemp -d /tmp/octaview-lintian.XXXXXX)
trap 'rm -rf "$work"' EXIT
if ! (cd "$build" && cpack -G DEB -B "$work" > "$work/cpack.log" 2>&1); then
  cat "$work/cpack.log"
  echo "FAIL: cpack could not build the package"
  exit 1
fi
debs=("$work"/*.deb)
[ "${#debs[@]}" -eq 2 ] || { echo "FAIL: cpack made ${#debs[@]} packages, not octaview and octaview-list"; exit 1; }
lintian --display-info --pedantic --info --fail-on error,warning "${debs[@]}" > "$work/lintian.out" 2>&1
status=$?
cat "$work/lintian.out"
failed=0
[ "$status" -eq 0 ] || { echo "FAIL: lintian found errors or warnings (exit $status)"; failed=1; }
# An info or pedantic tag that is not explained yet is a change to look at.
while IFS= read -r line; do
  tag=$(awk '{print $3}' <<< "$line")
  grep -q "^$tag[ :]" "$here/lintian-info.txt" || { echo "FAIL: a new tag, not in lintian-info.txt: $line"; failed=1; }
done < <(grep -E '^[IP]: ' "$work/lintian.out")
[ "$failed" -eq 0 ] && echo "PASS: lintian $(cd "$work" && echo *.deb): no error, no warning"
exit "$failed"
