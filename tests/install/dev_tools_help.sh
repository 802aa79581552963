#!/usr/bin/env bash
# Every development tool answers --help with what it does and how to call it,
# exit 0, and does nothing else: no picture named "--help", no install.
# Usage: dev_tools_help.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$(realpath "$1")
build=$(realpath "$2")
work=$(mktemp -d /tmp/octaview-tools-help.XXXXXX)
trap 'rm -rf "$work"' EXIT
failed=0
tools=("$build/octaview-screenshot")
for script in "$source_dir"/tools/*.sh "$source_dir"/bench/*.sh; do tools+=("bash $script"); done
for tool in "${tools[@]}"; do
  for option in --help -h; do
    mkdir "$work/cwd"
    out=$(cd "$work/cwd" && QT_QPA_PLATFORM=offscreen timeout 60 $tool $option 2> "$work/err")
    status=$?
    if [ "$status" -ne 0 ] || ! grep -qi 'usage' <<< "$out" || [ -n "$(ls -A "$work/cwd")" ]; then
      echo "FAIL: $tool $option: exit $status, stdout:"; echo "$out"; cat "$work/err"; ls -A "$work/cwd"
      failed=1
    else
      echo "ok: $tool $option"
    fi
    rm -rf "$work/cwd"
  done
done
exit "$failed"
