#!/usr/bin/env bash
# tools/screenshot.sh deletes nothing it did not make and leaves nothing
# behind: run as an ordinary user (uid 65534) and as root, in a private mount
# namespace whose /tmp is a fresh tmpfs holding someone else's /tmp/Documents,
# it must write the picture, leave that folder as it was, and leave no folder
# of its own in /tmp. Usage: screenshot_script.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$(realpath "$1")
build=$(realpath "$2")
user=65534

if [ "$(id -u)" -ne 0 ] || ! unshare -m true 2>/dev/null; then
  if [ "${OCTAVIEW_REQUIRE_ROOT_TESTS:-}" = 1 ]; then
    echo "FAIL: needs root and mount namespaces to give the script a /tmp of its own, and OCTAVIEW_REQUIRE_ROOT_TESTS=1"
    exit 1
  fi
  echo "SKIP: run as root, to give the script a /tmp of its own"
  exit 77
fi

# Everything below runs with a private /tmp; the real one is never touched.
# The script and the program go in open, so a checkout under /tmp is not
# hidden by the new one.
exec 3< "$source_dir/tools/screenshot.sh" 4< "$build/octaview-screenshot" || exit 1
exec unshare -m bash -s "$user" <<'INNER'
set -uo pipefail
user=$1
mount --make-rprivate / && mount -t tmpfs tmpfs /tmp || { echo "FAIL: no private /tmp"; exit 1; }
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# A checkout the user can write to: the script, docs/ and the program.
# A runtime folder for each, as a login session gives one; Qt would
# otherwise make /tmp/runtime-NAME.
mkdir -p /tmp/checkout/tools /tmp/checkout/docs /tmp/checkout/build /tmp/checkout/run-user /tmp/checkout/run-root
cat <&3 > /tmp/checkout/tools/screenshot.sh
cat <&4 > /tmp/checkout/build/octaview-screenshot
chmod 755 /tmp/checkout/build/octaview-screenshot
exec 3<&- 4<&-
chown -R "$user:$user" /tmp/checkout
chown root:root /tmp/checkout/run-root
chmod 700 /tmp/checkout/run-user /tmp/checkout/run-root
chmod 1777 /tmp

for who in user root; do
  failed_before=$failed
  # Someone else's folder of that name, with their file in it.
  rm -rf /tmp/Documents
  mkdir /tmp/Documents && echo "theirs" > /tmp/Documents/notes.txt
  chown -R "$user:$user" /tmp/Documents
  rm -f /tmp/checkout/docs/window.png
  before=$(ls -A /tmp | sort)
  if [ "$who" = user ]; then
    run=(setpriv --reuid="$user" --regid="$user" --clear-groups env -i PATH=/usr/bin:/bin HOME=/tmp/checkout XDG_RUNTIME_DIR=/tmp/checkout/run-user)
  else
    run=(env -i PATH=/usr/bin:/bin:/usr/sbin:/sbin HOME=/root XDG_RUNTIME_DIR=/tmp/checkout/run-root)
  fi
  (cd /tmp/checkout && "${run[@]}" bash tools/screenshot.sh build) > /tmp/checkout/log 2>&1 ||
    fail "as $who: the script failed: $(cat /tmp/checkout/log)"
  [ "$(head -c 8 /tmp/checkout/docs/window.png 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
    fail "as $who: no picture in docs/window.png"
  [ "$(cat /tmp/Documents/notes.txt 2>/dev/null)" = theirs ] &&
    [ "$(ls -A /tmp/Documents)" = notes.txt ] || fail "as $who: /tmp/Documents, not the script's, was changed or removed"
  after=$(ls -A /tmp | sort)
  [ "$before" = "$after" ] || fail "as $who: /tmp held '$before' before and '$after' after"
  [ "$failed" -eq "$failed_before" ] && echo "ok: as $who, the picture is written and /tmp is left as it was"
done
exit "$failed"
INNER
