#!/usr/bin/env bash
# Starts the program. Until the window exists, lists a sample file with the
# command-line front end and prints the head of the listing.
set -euo pipefail
build=${1:-build}
if [ -x "$build/octaview" ]; then
  exec "$build/octaview"
fi
sample=$(mktemp -d)/sample.txt
printf 'Hi!\r\nOctaview lists every byte three times.\n' > "$sample"
"$build/octaview-list" --size all "$sample" - | head -n 9
