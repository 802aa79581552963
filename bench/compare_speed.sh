#!/usr/bin/env bash
# octaview-list --compare against cmp -l on two 64 MiB files that differ in
# 1% of their bytes, in tmpfs: once with the differing bytes scattered at
# random (about 40% of the 50-byte segments then hold one, so the listing
# is some 600 MB), once with them in runs of 500 (a few edited records; a
# small listing). Both write to a file (cmp writes nothing at all when its
# output is /dev/null). Runs alternate and the best of each is kept; prints
# both times, the ratio (goal <= 1.5), CPU seconds and their ratio, with the load average
# before and after, and our peak memory beside that of comparing two 1-byte
# files (constant for any size).
# Usage: bench/compare_speed.sh [octaview-list]
# Environment: BENCH_DIR (default /dev/shm), BENCH_RUNS (default 5).
case ${1:-} in -h | --help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;; esac
set -euo pipefail
lister=$(realpath "${1:-build/octaview-list}")
runs=${BENCH_RUNS:-5}
work=$(mktemp -d -p "${BENCH_DIR:-/dev/shm}" octaview-compare.XXXXXX)
trap 'rm -rf "$work"' EXIT

# Best wall and CPU seconds (user + sys) per name; the output is removed
# after each run so that no run pays for emptying the last one's.
declare -A wall cpu
run() {  # name output command...
  local name=$1 output=$2 start end w c
  shift 2
  start=${EPOCHREALTIME/,/.}
  /usr/bin/time -f '%U %S' -o "$work/time" "$@" > "$work/stdout" || true
  end=${EPOCHREALTIME/,/.}
  rm -f "$output" "$work/stdout"
  w=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')
  c=$(awk 'END { printf "%.4f", $1 + $2 }' "$work/time")
  if [[ -z "${wall[$name]:-}" ]] || awk -v a="$w" -v b="${wall[$name]}" 'BEGIN { exit !(a < b) }'; then wall[$name]=$w; fi
  if [[ -z "${cpu[$name]:-}" ]] || awk -v a="$c" -v b="${cpu[$name]}" 'BEGIN { exit !(a < b) }'; then cpu[$name]=$c; fi
}

echo "machine: $(nproc) processors; load average $(cut -d' ' -f1-3 /proc/loadavg) before"
head -c $((64 * 1048576)) /dev/urandom > "$work/a.bin"
for layout in scattered runs; do
  python3 - "$work/a.bin" "$work/b.bin" "$layout" <<'PY'
import random, sys
data = bytearray(open(sys.argv[1], "rb").read())
rng = random.Random(64)
count = len(data) // 100
if sys.argv[3] == "scattered":
    places = rng.sample(range(len(data)), count)
else:
    starts = rng.sample(range(len(data) // 500), count // 500)
    places = [s * 500 + i for s in starts for i in range(500)]
for i in places:
    data[i] ^= 0xFF
open(sys.argv[2], "wb").write(data)
PY
  wall=()
  cpu=()
  for ((i = 0; i < runs; i++)); do
    run ours "$work/out.txt" "$lister" --compare "$work/b.bin" "$work/a.bin" "$work/out.txt"
    run cmp "$work/cmp.txt" sh -c 'exec cmp -l "$1" "$2" > "$3"' sh "$work/a.bin" "$work/b.bin" "$work/cmp.txt"
  done
  "$lister" --compare "$work/b.bin" "$work/a.bin" "$work/out.txt" || true
  listing_bytes=$(stat -c %s "$work/out.txt")
  rm -f "$work/out.txt"
  echo
  echo "64 MiB, 1% of the bytes differing ($layout): listing of $listing_bytes bytes; best of $runs, alternating"
  printf '  %-36s %8.3f s  (CPU %.3f s)\n' "octaview-list --compare" "${wall[ours]}" "${cpu[ours]}" \
    "cmp -l" "${wall[cmp]}" "${cpu[cmp]}"
  awk -v o="${wall[ours]}" -v c="${wall[cmp]}" 'BEGIN { printf "  ratio ours/cmp  %5.2f  (goal <= 1.5)\n", o / c }'
  # Wall time gains from the writer thread only while a second processor is
  # free; the CPU ratio does not move with the machine's load.
  awk -v o="${cpu[ours]}" -v c="${cpu[cmp]}" 'BEGIN { if (c > 0) printf "  CPU ratio       %5.2f\n", o / c }'
done

/usr/bin/time -f %M -o "$work/peak" "$lister" --compare "$work/b.bin" "$work/a.bin" "$work/out.txt" || true
# time(1) puts a line before the figure when the command exits non-zero.
big=$(tail -1 "$work/peak")
head -c 1 "$work/a.bin" > "$work/one-a.bin"
head -c 1 "$work/b.bin" > "$work/one-b.bin"
/usr/bin/time -f %M -o "$work/peak" "$lister" --compare "$work/one-b.bin" "$work/one-a.bin" "$work/out.txt" || true
small=$(tail -1 "$work/peak")
awk -v b="$big" -v s="$small" 'BEGIN { printf "\n  peak memory     %.1f MiB comparing 64 MiB, %.1f MiB comparing 1 byte\n", b / 1024, s / 1024 }'
echo "load average $(cut -d' ' -f1-3 /proc/loadavg) after"
