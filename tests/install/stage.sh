# Sourced by the install tests: stages an install of the build in $1 into a
# fresh DESTDIR, with the prefix a package uses. Sets $stage (the DESTDIR) and
# $prefix (the staged /usr).
stage_install() {
  local build=$1
  stage=$(mktemp -d /tmp/octaview-stage.XXXXXX)
  # Readable by everyone, as an installed tree is: the first-run test runs
  # the staged program as an unprivileged user.
  chmod 755 "$stage"
  if ! DESTDIR="$stage" cmake --install "$build" --prefix /usr > "$stage.log" 2>&1; then
    cat "$stage.log"
    rm -f "$stage.log"
    echo "FAIL: cmake --install into $stage failed"
    exit 1
  fi
  rm -f "$stage.log"
  prefix=$stage/usr
}
