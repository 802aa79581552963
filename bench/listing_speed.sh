#!/usr/bin/env bash
# Head-to-head in tmpfs, so that no disk writeback blurs the figures:
# octaview-list --size all against xxd and od on the same random input, and
# against dd writing as many bytes as our listing (the write limit), on
# 1 MiB, 64 MiB and 512 MiB. Runs alternate (ours, xxd, od, dd, ours, ...)
# and the best of each is kept. Prints the ratios, CPU seconds (user + sys)
# per GB of listing for ours and dd, our peak memory beside that of listing
# 1 byte, the 64 MiB race with dd again beside one busy process, the small
# listings' times, and the window's Process against the command line when
# the window bench program is given.
# Usage: bench/listing_speed.sh [octaview-list] [octaview-window-bench]
# Environment: BENCH_DIR (default /dev/shm), BENCH_SIZES (MiB, default
# "1 64 512"), BENCH_RUNS (default 7; sizes above 64 MiB take 3, od 1).
case ${1:-} in -h | --help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;; esac
set -euo pipefail
lister=$(realpath "${1:-build/octaview-list}")
window_bench=${2:-}
sizes=${BENCH_SIZES:-1 64 512}
runs=${BENCH_RUNS:-7}

work=$(mktemp -d -p "${BENCH_DIR:-/dev/shm}" octaview-bench.XXXXXX)
busy=
trap '[[ -z "$busy" ]] || kill "$busy" 2> /dev/null; rm -rf "$work"' EXIT
out="$work/out"

# Best wall seconds and best CPU seconds (user + sys, the command and its
# children) of one command so far, kept per name.
declare -A best cpu
now() { echo "${EPOCHREALTIME/,/.}"; }
keep_best() {  # table name seconds
  local -n table=$1
  if [[ -z "${table[$2]:-}" ]] || awk -v a="$3" -v b="${table[$2]}" 'BEGIN { exit !(a < b) }'; then table[$2]=$3; fi
}
timed() {  # name command... ; output goes to $out, removed afterwards
  local name=$1 start end
  shift
  start=$(now)
  /usr/bin/time -f '%U %S' -o "$work/cpu" "$@" > "$out.stdout"
  end=$(now)
  rm -f "$out" "$out.stdout"
  keep_best best "$name" "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')"
  keep_best cpu "$name" "$(awk '{ printf "%.4f", $1 + $2 }' "$work/cpu")"
}

printf '%s\n' "machine: $(nproc) processors, $(awk -F': ' '/model name/ {print $2; exit}' /proc/cpuinfo)," \
  "  $(free -g | awk '/Mem:/ {print $2}') GiB; load average $(cut -d' ' -f1-3 /proc/loadavg); listings into $(df --output=fstype "$work" | tail -1)"

for mib in $sizes; do
  input="$work/input-$mib.bin"
  head -c $((mib * 1048576)) /dev/urandom > "$input"
  "$lister" --size all "$input" "$out"
  listing_bytes=$(stat -c %s "$out")
  rm -f "$out"
  n=$runs
  ((mib > 64 && n > 3)) && n=3
  best=()
  cpu=()
  peak_kib=0
  for ((i = 0; i < n; i++)); do
    timed ours "$lister" --size all "$input" "$out"
    timed xxd sh -c 'exec xxd "$1" > "$2"' sh "$input" "$out"
    # od is ten times slower than the rest: above 64 MiB its first run will do.
    ((mib > 64 && i > 0)) || timed od sh -c 'exec od -Ax -tx1z -v "$1" > "$2"' sh "$input" "$out"
    timed dd dd if=/dev/zero of="$out" bs=1M iflag=count_bytes count="$listing_bytes" status=none
  done
  # Peak memory from one more run of ours, and from one listing 1 byte.
  /usr/bin/time -f %M -o "$work/peak" "$lister" --size all "$input" "$out"
  peak_kib=$(cat "$work/peak")
  head -c 1 "$input" > "$work/one.bin"
  /usr/bin/time -f %M -o "$work/peak" "$lister" --size all "$work/one.bin" "$out"
  idle_kib=$(cat "$work/peak")
  rm -f "$out"
  echo
  echo "$mib MiB random -> listing of $listing_bytes bytes; best of $n, alternating"
  printf '  %-34s %8.3f s\n' "octaview-list --size all" "${best[ours]}" "xxd" "${best[xxd]}" \
    "od -Ax -tx1z -v" "${best[od]}" "dd bs=1M, as many bytes as ours" "${best[dd]}"
  awk -v o="${best[ours]}" -v x="${best[xxd]}" -v d="${best[od]}" -v z="${best[dd]}" \
      -v co="${cpu[ours]}" -v cz="${cpu[dd]}" -v g="$listing_bytes" \
      -v k="$peak_kib" -v i="$idle_kib" 'BEGIN {
    printf "  ratio ours/dd   %5.2f  (goal <= 1.4 idle, <= 1.8 with one other busy process)\n", o / z
    printf "  ratio ours/xxd  %5.2f  (goal <= 0.5)\n", o / x
    printf "  ratio ours/od   %5.2f\n", o / d
    printf "  CPU s per GB of listing (user + sys, best)  ours %.3f  dd %.3f\n", co / (g / 1e9), cz / (g / 1e9)
    printf "  peak memory     %.1f MiB, %.1f MiB above listing 1 byte  (goal < 16)\n", k / 1024, (k - i) / 1024
  }'
  rm -f "$input"
done

# 64 MiB again with one other process busy on a processor, as on a desktop
# that is doing something else.
input="$work/busy.bin"
head -c $((64 * 1048576)) /dev/urandom > "$input"
"$lister" --size all "$input" "$out"
listing_bytes=$(stat -c %s "$out")
rm -f "$out"
yes > /dev/null &
busy=$!
best=()
cpu=()
for ((i = 0; i < runs; i++)); do
  timed ours "$lister" --size all "$input" "$out"
  timed dd dd if=/dev/zero of="$out" bs=1M iflag=count_bytes count="$listing_bytes" status=none
done
kill "$busy"
wait "$busy" 2> /dev/null || true
busy=
rm -f "$input"
echo
echo "64 MiB random with one 'yes > /dev/null' busy besides; best of $runs, alternating"
printf '  %-34s %8.3f s
' "octaview-list --size all" "${best[ours]}" "dd bs=1M, as many bytes as ours" "${best[dd]}"
awk -v o="${best[ours]}" -v z="${best[dd]}" -v co="${cpu[ours]}" -v cz="${cpu[dd]}" -v g="$listing_bytes" 'BEGIN {
  printf "  ratio ours/dd   %5.2f  (goal <= 1.8)\n", o / z
  printf "  CPU s per GB of listing (user + sys, best)  ours %.3f  dd %.3f\n", co / (g / 1e9), cz / (g / 1e9)
}'

# Small listings: start-up included.
head -c 65536 /dev/urandom > "$work/small.bin"
best=()
for ((i = 0; i < runs * 3; i++)); do
  timed 1k "$lister" --size 1k "$work/small.bin" "$out"
  timed 8k "$lister" --size 8k "$work/small.bin" "$out"
done
echo
printf '  %-34s %8.4f s\n' "octaview-list --size 1k (best)" "${best[1k]}" "octaview-list --size 8k (best)" "${best[8k]}"

if [[ -n "$window_bench" && -x "$window_bench" ]]; then
  head -c $((64 * 1048576)) /dev/urandom > "$work/window.bin"
  echo
  echo "64 MiB through the window (offscreen) and through octaview-list, alternating:"
  # The offscreen platform's notice that it cannot size windows is no news.
  "$window_bench" "$lister" "$work/window.bin" "$out" "$runs" 2> >(grep -v propagateSizeHints >&2) | sed 's/^/  /'
fi
