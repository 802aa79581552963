#!/usr/bin/env bash
# Head-to-head: octaview-list --size all against xxd on the same input, and
# against dd writing as many bytes as our listing, on the same disk.
# Prints the median wall time of each, the ratios and our peak memory.
# Usage: bench/listing_speed.sh [path/to/octaview-list] [MiB] [runs]
set -euo pipefail
lister=$(realpath "${1:-build/octaview-list}")
mib=${2:-64}
runs=${3:-5}

work=$(mktemp -d -p "${BENCH_DIR:-$PWD}" octaview-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
head -c $((mib * 1048576)) /dev/urandom > "$work/input.bin"
"$lister" --size all "$work/input.bin" "$work/listing.txt"
listing_bytes=$(stat -c %s "$work/listing.txt")
input_bytes=$(stat -c %s "$work/input.bin")

# One timed run: prints "seconds peak_kib".
timed() { /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>&1 || true; cat "$work/time"; }

declare -a ours theirs zero ours_kib
for ((i = 0; i < runs; i++)); do
  read -r s k < <(timed "$lister" --size all "$work/input.bin" "$work/listing.txt"); ours+=("$s"); ours_kib+=("$k")
  read -r s _ < <(timed sh -c "exec xxd '$work/input.bin' > '$work/xxd.txt'"); theirs+=("$s")
  read -r s _ < <(timed dd if=/dev/zero of="$work/zero.bin" bs=1M iflag=count_bytes count="$listing_bytes" status=none); zero+=("$s")
done

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
m_ours=$(median "${ours[@]}"); m_xxd=$(median "${theirs[@]}"); m_dd=$(median "${zero[@]}")
peak_kib=$(median "${ours_kib[@]}")

echo "input: $mib MiB random ($input_bytes bytes); listing: $listing_bytes bytes; $runs runs each, medians"
printf 'octaview-list --size all  %6.2f s   peak RSS %d KiB\n' "$m_ours" "$peak_kib"
printf 'xxd                       %6.2f s\n' "$m_xxd"
printf 'dd (listing-sized write)  %6.2f s\n' "$m_dd"
awk -v a="$m_ours" -v b="$m_xxd" -v c="$m_dd" -v k="$peak_kib" -v n="$input_bytes" 'BEGIN {
  printf "ratio ours/xxd  %.2f  (target <= 1.00)\n", (b > 0 ? a / b : 0)
  printf "ratio ours/dd   %.2f  (target <= 2.00)\n", (c > 0 ? a / c : 0)
  printf "peak RSS - input  %.1f MiB  (target <= 32 MiB)\n", (k * 1024 - n) / 1048576
}'
