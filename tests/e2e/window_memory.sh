#!/usr/bin/env bash
# Peak memory of the window's Process (offscreen, through the window bench's
# driver) listing all of a 64 MiB sparse file, against the same driver
# listing 1 byte: the listing is made in blocks, so the two stay within
# 16 MiB of each other, where holding the input would add its 64 MiB.
# Usage: window_memory.sh OCTAVIEW_WINDOW_BENCH OCTAVIEW_LIST
set -euo pipefail
driver=$1 lister=$2
# In the sanitizer build, freed memory is held back in a quarantine (up to
# 256 MB) to catch use after free; it would count here as the window's own.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
truncate -s 64M "$dir/big.bin"
head -c 1 /dev/zero > "$dir/one.bin"

# The peak resident KiB of the driver's one Process of INPUT (getrusage of
# the child, as GNU time reports it).
peak() {
  if ! /usr/bin/time -f %M -o "$dir/peak" "$driver" "$lister" "$1" "$dir/out.txt" 1 > /dev/null 2> "$dir/err"; then
    cat "$dir/err" >&2
    exit 1
  fi
  rm -f "$dir/out.txt"
  cat "$dir/peak"
}
idle=$(peak "$dir/one.bin")
whole=$(peak "$dir/big.bin")
echo "peak resident: $whole KiB listing 64 MiB, $idle KiB listing 1 byte"
if ((whole - idle >= 16 * 1024)); then
  echo "FAIL: the window's Process took $(((whole - idle) / 1024)) MiB more for 64 MiB than for 1 byte" >&2
  exit 1
fi
