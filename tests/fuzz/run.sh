#!/usr/bin/env bash
# Runs each fuzz target for SECONDS over its seeds and fails on any finding.
#   tests/fuzz/run.sh BUILD_DIR [SECONDS] [TARGET...]
# A crashing, leaking or timing-out input is left in tests/fuzz/findings/
# as TARGET-crash-<sha1> (or leak-, timeout-, oom-); replay it with
#   BUILD_DIR/tests/fuzz/fuzz_TARGET tests/fuzz/findings/FILE
# New inputs the fuzzer finds go to BUILD_DIR/fuzz-corpus/TARGET, outside the
# tree, and are used again by the next run from the same build folder.
set -uo pipefail

build=${1:?usage: run.sh BUILD_DIR [SECONDS] [TARGET...]}
seconds=${2:-60}
shift $(( $# < 2 ? $# : 2 ))
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(settings strtoint listing reverse document)

here=$(cd "$(dirname "$0")" && pwd)
findings=$here/findings
mkdir -p "$findings"

# Longest input per target: settings values reach past the 2047-byte cut;
# a listing of a few hundred bytes already spans several segments.
declare -A max_len=([settings]=8192 [strtoint]=64 [listing]=4096 [reverse]=8192 [document]=1024)

failed=()
for t in "${targets[@]}"; do
  bin=$build/tests/fuzz/fuzz_$t
  if [ ! -x "$bin" ]; then
    echo "run.sh: $bin is not built" >&2
    exit 2
  fi
  work=$build/fuzz-corpus/$t
  log=$build/fuzz-$t.log
  mkdir -p "$work"
  echo "fuzz_$t: ${seconds} s (log: $log)"
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    "$bin" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -max_len="${max_len[$t]:-4096}" \
    -dict="$here/$t.dict" -artifact_prefix="$findings/$t-" -print_final_stats=1 \
    "$work" "$here/corpus/$t" >"$log" 2>&1
  rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  if [ $rc -ne 0 ]; then
    echo "fuzz_$t: FINDING (exit $rc); the input is in $findings/, the report in $log:" >&2
    grep -E -m 20 'ERROR|SUMMARY|^settings:|^listing:|^reverse:|^StrToInt|^model|Test unit written' "$log" >&2
    failed+=("$t")
  else
    echo "fuzz_$t: ${runs:-?} runs, ${rate:-?} per second, nothing found"
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: findings in ${failed[*]}" >&2
  exit 1
fi
