#!/usr/bin/env bash
# The Notepad on a 20 MB listing (1.1 MB of random bytes listed whole), on a
# 1 GiB listing (50 MiB listed whole), on a 10 MB line with no line end and on
# a line as long of Latin, CJK and Hebrew text with tabs:
# each opened three times, every run in a process of its own, timed from exec
# to the first painted screen, with its peak memory. Then gedit or GNOME Text
# Editor opening the same 20 MB listing, when one is installed, under Xvfb.
# Usage: bench/notepad_open.sh [octaview-list] [octaview-notepad-bench]
# Environment: BENCH_DIR (default /dev/shm: the files stay in memory).
case ${1:-} in -h | --help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;; esac
set -euo pipefail
lister=$(realpath "${1:-build/octaview-list}")
bench=$(realpath "${2:-build/bench/octaview-notepad-bench}")
work=$(mktemp -d -p "${BENCH_DIR:-/dev/shm}" octaview-notepad-bench.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  # A desktop editor's session may have mounted its document portal in the
  # home it was given.
  for mount in $(awk -v w="$work" 'index($2, w) == 1 {print $2}' /proc/mounts); do
    fusermount -u "$mount" 2>/dev/null || fusermount3 -u "$mount" 2>/dev/null || umount "$mount" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

head -c 1100000 /dev/urandom > "$work/input.bin"
"$lister" --size all "$work/input.bin" "$work/listing-20MB.txt"
head -c $((50 << 20)) /dev/urandom > "$work/input.bin"
"$lister" --size all "$work/input.bin" "$work/listing-1GiB.txt"
rm -f "$work/input.bin"
head -c 10000000 /dev/zero | tr '\0' 'a' > "$work/line-10MB.txt"
# The same length of one line in several scripts, shaped as it is shown.
for _ in $(seq 1 1000); do printf 'caf\xc3\xa9 \xe6\xbc\xa2\xe5\xad\x97 \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d\t'; done > "$work/piece.txt"
for _ in $(seq 1 455); do cat "$work/piece.txt"; done > "$work/line-mixed-10MB.txt"
rm -f "$work/piece.txt"

echo
echo "Notepad, load average $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors, files in $(dirname "$work"):"
for file in listing-20MB.txt listing-1GiB.txt line-10MB.txt line-mixed-10MB.txt; do
  echo "  $file"
  for _ in 1 2 3; do
    # The offscreen platform's notice that it cannot size windows is no news.
    "$bench" "$work/$file" "$(date +%s%N)" 2> >(grep -v propagateSizeHints >&2) | sed 's/^/    /'
  done
done

# Another editor on the same 20 MB listing: exec to its window, exec to the
# end of its loading (its processor time still for a second), peak memory.
editor=$(command -v gedit || command -v gnome-text-editor || true)
echo
if [ -z "$editor" ]; then
  echo "gedit / GNOME Text Editor: not installed here, so not compared (apt-get install -y gedit)"
  exit 0
fi
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$(basename "$editor"): not compared, $tool is missing"; exit 0; }
done
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 50); do [ -s "$work/display" ] && break; sleep 0.1; done
exec 3>&-
export DISPLAY=":$(head -n 1 "$work/display")"
ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
echo "$(basename "$editor") on the 20 MB listing, load average $(cut -d' ' -f1-3 /proc/loadavg):"
for _ in 1 2 3; do
  home=$(mktemp -d -p "$work" home.XXXXXX)
  start=$(date +%s%N)
  # A session of its own (setsid), so that the editor, its bus and whatever
  # the bus starts end together.
  HOME="$home" XDG_CONFIG_HOME="$home" XDG_RUNTIME_DIR="$home" GTK_USE_PORTAL=0 \
    setsid dbus-run-session -- "$editor" "$work/listing-20MB.txt" >/dev/null 2>&1 &
  runner=$!
  pids+=($runner)
  shown=""
  for _ in $(seq 1 600); do
    if xdotool search --onlyvisible --name "listing-20MB" >/dev/null 2>&1; then shown=$(date +%s%N); break; fi
    sleep 0.05
  done
  pid=$(pgrep -n -f "^$editor " || true)
  last=$(ticks "$pid")
  loaded=$(date +%s%N)
  still=0
  busy=1
  for _ in $(seq 1 600); do
    sleep 0.1
    now=$(ticks "$pid")
    if [ "$now" = "$last" ]; then
      still=$((still + 1))
      [ $still -ge 10 ] && { busy=0; break; }
    else
      still=0
      last=$now
      loaded=$(date +%s%N)
    fi
  done
  peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
  if [ -n "$shown" ] && [ $busy -eq 1 ]; then
    awk -v s="$start" -v w="$shown" -v p="$peak" 'BEGIN {
      printf "    window %.3f s from exec; still using the processor 60 s after its window showed; peak memory so far %.1f MiB\n",
        (w - s) / 1e9, p / 1024 }'
  elif [ -n "$shown" ]; then
    awk -v s="$start" -v w="$shown" -v l="$loaded" -v p="$peak" 'BEGIN {
      printf "    window %.3f s from exec; loaded (processor still) %.3f s from exec; peak memory %.1f MiB\n",
        (w - s) / 1e9, (l - s) / 1e9, p / 1024 }'
  else
    echo "    no window within 30 s"
  fi
  kill -- "-$runner" 2>/dev/null || true
  wait "$runner" 2>/dev/null || true
done
