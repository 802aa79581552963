#!/usr/bin/env bash
# The Notepad's open time on a 20 MB listing (the listing of 1.1 MB of random
# bytes), and the time of one screen of scrolling, with the machine's load.
# Usage: bench/notepad_open.sh [octaview-list] [octaview-notepad-bench]
# Environment: BENCH_DIR (default /dev/shm), BENCH_RUNS (default 5).
set -euo pipefail
lister=$(realpath "${1:-build/octaview-list}")
bench=$(realpath "${2:-build/bench/octaview-notepad-bench}")
work=$(mktemp -d -p "${BENCH_DIR:-/dev/shm}" octaview-notepad-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

head -c 1100000 /dev/urandom > "$work/input.bin"
"$lister" --size all "$work/input.bin" "$work/listing.txt"
echo
echo "load average $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
# The offscreen platform's notice that it cannot size windows is no news.
"$bench" "$work/listing.txt" "${BENCH_RUNS:-5}" 2> >(grep -v propagateSizeHints >&2) | sed 's/^/  /'
