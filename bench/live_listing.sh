#!/usr/bin/env bash
# The Notepad's live listing (octaview --bytes) of a 1 GiB file of random
# bytes and of a 64 GiB sparse file, beside the Notepad opening a listing
# file (1 GiB of text, the listing of 50 MiB): each three times, every run in
# a process of its own, timed from exec to the first painted screen, the
# slowest of 20 jumps (Go To Byte to random bytes for the live listing), with
# peak memory above an empty Notepad. Then GHex and Okteta on the same two
# files, when installed, under Xvfb: exec to their window, and peak memory;
# one that reads a file whole is stopped past 4 GiB, so that a 64 GiB file
# cannot take the machine's memory.
# Usage: bench/live_listing.sh [octaview-list] [octaview-notepad-bench]
# Environment: BENCH_DIR (default /tmp; the 1 GiB file is written there,
# the listing file and the sparse file take 1 GiB more and nothing).
case ${1:-} in -h | --help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;; esac
set -euo pipefail
lister=$(realpath "${1:-build/octaview-list}")
bench=$(realpath "${2:-build/bench/octaview-notepad-bench}")
work=$(mktemp -d -p "${BENCH_DIR:-/tmp}" octaview-live-bench.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

head -c $((1 << 30)) /dev/urandom > "$work/random-1GiB.bin"
truncate -s 64G "$work/sparse-64GiB.bin"
printf 'the end\n' | dd of="$work/sparse-64GiB.bin" bs=1 seek=$(((64 << 30) - 8)) conv=notrunc status=none
head -c $((50 << 20)) "$work/random-1GiB.bin" > "$work/part.bin"
"$lister" --size all "$work/part.bin" "$work/listing-1GiB.txt"
rm -f "$work/part.bin"

echo
echo "Live listing, load average $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors, files in $(dirname "$work"):"
run() {
  for _ in 1 2 3; do
    # The offscreen platform's notice that it cannot size windows is no news.
    "$bench" "$@" "$(date +%s%N)" 2> >(grep -v propagateSizeHints >&2) | sed 's/^/    /'
  done
}
echo "  random-1GiB.bin, live"
run --bytes "$work/random-1GiB.bin"
echo "  sparse-64GiB.bin, live"
run --bytes "$work/sparse-64GiB.bin"
echo "  listing-1GiB.txt (the listing file of 50 MiB), opened as text"
run "$work/listing-1GiB.txt"

# A hex editor on the same files: exec to its window, peak memory once its
# processor time stood still for a second (or after 30 s).
echo
editors=()
for editor in ghex okteta; do
  if command -v "$editor" >/dev/null; then
    editors+=("$editor")
  else
    echo "$editor: not installed here, so not compared (apt-get install -y $editor)"
  fi
done
[ ${#editors[@]} -gt 0 ] || exit 0
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "hex editors: not compared, $tool is missing"; exit 0; }
done
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 50); do [ -s "$work/display" ] && break; sleep 0.1; done
exec 3>&-
export DISPLAY=":$(head -n 1 "$work/display")"
ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
for editor in "${editors[@]}"; do
  for file in random-1GiB.bin sparse-64GiB.bin; do
    echo "$editor on $file, load average $(cut -d' ' -f1-3 /proc/loadavg):"
    home=$(mktemp -d -p "$work" home.XXXXXX)
    start=$(date +%s%N)
    HOME="$home" XDG_CONFIG_HOME="$home" XDG_RUNTIME_DIR="$home" GTK_USE_PORTAL=0 \
      setsid dbus-run-session -- "$editor" "$work/$file" >/dev/null 2>&1 &
    runner=$!
    pids+=($runner)
    shown=""
    for _ in $(seq 1 600); do
      if xdotool search --onlyvisible --name "${file%.bin}" >/dev/null 2>&1; then shown=$(date +%s%N); break; fi
      sleep 0.05
    done
    pid=$(pgrep -n -x "$editor" || true)
    last=$(ticks "$pid")
    still=0
    over=0
    for _ in $(seq 1 300); do
      sleep 0.1
      rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
      if [ "${rss:-0}" -gt $((4 << 20)) ]; then over=1; break; fi
      now=$(ticks "$pid")
      if [ "$now" = "$last" ]; then still=$((still + 1)); [ $still -ge 10 ] && break; else still=0; last=$now; fi
    done
    peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
    if [ $over -eq 1 ]; then
      awk -v s="$start" -v w="${shown:-0}" 'BEGIN {
        printf "    window %s; memory past 4 GiB, stopped there\n", w > 0 ? sprintf("%.3f s from exec", (w - s) / 1e9) : "not shown" }'
    elif [ -n "$shown" ]; then
      awk -v s="$start" -v w="$shown" -v p="$peak" 'BEGIN {
        printf "    window %.3f s from exec; peak memory %.1f MiB\n", (w - s) / 1e9, p / 1024 }'
    else
      echo "    no window within 30 s"
    fi
    kill -- "-$runner" 2>/dev/null || true
    wait "$runner" 2>/dev/null || true
  done
done
