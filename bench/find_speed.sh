#!/usr/bin/env bash
# Find in the Notepad's document against grep -F on a 1 GiB listing (50 MiB
# of random bytes listed whole), for a pattern near its end: each run three
# times, matching case and not (grep -F -i). Find reads the document's
# blocks as the window's Find does; grep reads the file. Both stop at the
# first match, and say where it is, which must agree. Beside the time each
# took, the processor time each used: on a busy machine the fairer figure.
# Then the slowest of a screen reader's queries on the same listing.
# Usage: bench/find_speed.sh [octaview-list] [octaview-find-bench] [octaview-reader-bench]
# Environment: BENCH_DIR (default /dev/shm: the file stays in memory).
case ${1:-} in -h | --help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;; esac
set -euo pipefail
lister=$(realpath "${1:-build/octaview-list}")
bench=$(realpath "${2:-build/bench/octaview-find-bench}")
work=$(mktemp -d -p "${BENCH_DIR:-/dev/shm}" octaview-find-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

head -c $((50 << 20)) /dev/urandom > "$work/input.bin"
"$lister" --size all "$work/input.bin" "$work/listing.txt"
rm -f "$work/input.bin"
# 24 characters of the last HEX row but one: found once, near the end.
pattern=$(grep -a '^HEX|' "$work/listing.txt" | tail -n 2 | head -n 1 | cut -c 5-28)
lower=$(printf '%s' "$pattern" | tr 'A-F' 'a-f')
size=$(stat -c %s "$work/listing.txt")

# Wall and processor seconds of a command.
seconds() {
  local TIMEFORMAT='%R %U %S'
  { time "$@" >/dev/null; } 2>&1 | awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }'
}

echo
echo "Find, load average $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors, a $((size >> 20)) MiB listing in $(dirname "$work"):"
for mode in case nocase; do
  if [ "$mode" = case ]; then grep_args=(-F); what=$pattern; else grep_args=(-F -i); what=$lower; fi
  where=$(grep -a -b -o -m 1 "${grep_args[@]}" -- "$what" "$work/listing.txt" | head -n 1 | cut -d: -f1)
  for _ in 1 2 3; do
    read -r g gcpu < <(seconds grep -a -m 1 -q "${grep_args[@]}" -- "$what" "$work/listing.txt")
    read -r f fcpu at < <("$bench" "$work/listing.txt" "$what" "$mode")
    agree=yes
    [ "$at" = "$where" ] || agree="NO (Find $at, grep $where)"
    awk -v g="$g" -v gc="$gcpu" -v f="$f" -v fc="$fcpu" -v m="$mode" -v a="$agree" 'BEGIN {
      printf "  %-6s grep %s %.3f s (processor %.3f s), Find %.3f s (processor %.3f s): %.2f of grep'"'"'s speed, %.2f by processor time; same match: %s\n",
        m, (m == "case" ? "-F   " : "-F -i"), g, gc, f, fc, (f > 0 ? g / f : 0), (fc > 0 ? gc / fc : 0), a }'
  done
done

# What a screen reader asks (character offsets to bytes and back, lines), on
# the same listing: the slowest query, unedited and after an edit.
if [ -x "${3:-$(dirname "$bench")/octaview-reader-bench}" ]; then
  read -r unedited edited chars _ < <("${3:-$(dirname "$bench")/octaview-reader-bench}" "$work/listing.txt")
  echo "Screen reader's queries on the same listing ($chars characters): slowest $unedited ms unedited, $edited ms after an edit in the middle."
fi
