#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, build-fuzz/) and runs every one of them: first once over
# each input of its seed corpus in the repository, then FUZZ_SECONDS (default 60) of fuzzing with
# its dictionary, new inputs kept in build-fuzz/corpus/<target>/. A crash, a sanitizer report, a
# failed check, an input slower than FUZZ_TIMEOUT seconds (default 10) or a memory blow-up fails
# the run; the input that did it is left in build-fuzz/findings/<target>/ and the log in
# build-fuzz/logs/<target>.log.
#
# FUZZ_JOBS targets run at once (default: the number of processors); FUZZ_TARGETS (names
# separated by spaces) runs only those.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
timeout=${FUZZ_TIMEOUT:-10}
jobs=${FUZZ_JOBS:-$(nproc)}
build=build-fuzz

cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVANE_FUZZING=ON >/dev/null
cmake --build "$build" -j "$(nproc)"

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1:detect_stack_use_after_return=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
mkdir -p "$build/logs" "$build/results"
rm -f "$build"/results/*

fuzz_one() {  # <name> <seed corpus> <dictionary or empty>
  local name=$1 seeds=$2 dictionary=$3
  local binary=$build/fuzzers/$name log=$build/logs/$name.log
  local findings=$build/findings/$name work=$build/corpus/$name
  mkdir -p "$findings" "$work"
  local options=(-artifact_prefix="$findings/" -timeout="$timeout" -rss_limit_mb=2048)
  local status=ok
  # Every seed once: the kept findings are regression inputs.
  if ! "$binary" "${options[@]}" "$seeds"/* >"$log" 2>&1; then
    status=FAILED
  else
    [ -n "$dictionary" ] && options+=(-dict="$dictionary")
    if ! "$binary" "${options[@]}" -max_total_time="$seconds" "$work" "$seeds" >>"$log" 2>&1; then
      status=FAILED
    fi
  fi
  local runs
  runs=$(grep -o 'Done [0-9]* runs' "$log" | tail -1 | grep -o '[0-9]*' || true)
  echo "$status" >"$build/results/$name"
  if [ "$status" = ok ]; then
    echo "fuzz $name: ok (${runs:-0} runs)"
  else
    echo "fuzz $name: FAILED, see $log and $findings/"
    grep -E 'fuzz check failed|ERROR: |SUMMARY: |runtime error' "$log" | head -5 | sed 's/^/    /'
  fi
}

running=0
while IFS=$'\t' read -r name seeds dictionary; do
  [ -z "$name" ] && continue
  if [ -n "${FUZZ_TARGETS:-}" ] && [[ " $FUZZ_TARGETS " != *" $name "* ]]; then continue; fi
  fuzz_one "$name" "$seeds" "$dictionary" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done <"$build/fuzzers.tsv"
wait

if grep -lq FAILED "$build"/results/* 2>/dev/null; then
  echo "fuzzing found faults in: $(grep -l FAILED "$build"/results/* | xargs -n1 basename | tr '\n' ' ')"
  exit 1
fi
echo "fuzzing: every target ok"
