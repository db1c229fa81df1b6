#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, build-fuzz/) and runs every one of them: first once over
# each input of its seed corpus in the repository, then fuzzing with its dictionary, in one of
# two modes (FUZZ_MODE):
#
#   time  (default, `make fuzz`) FUZZ_SECONDS (default 60) of open-ended fuzzing, starting from
#         the seed corpus and the inputs earlier runs kept in build-fuzz/corpus/<target>/, where
#         new ones are kept too.
#   runs  (`make test`) a fixed number of inputs from a fixed seed (FUZZ_SEED, default 1),
#         starting from the seed corpus alone, so that every run tries the same inputs and
#         passes or fails alike: the target's test_runs (in <target>.options beside its
#         dictionary; 20000 without one), or FUZZ_RUNS for every target when that is set.
#         Nothing is kept for later runs.
#
# A crash, a sanitizer report, a failed check, an input slower than FUZZ_TIMEOUT seconds
# (default 10) or a memory blow-up fails the run; the input that did it is left in
# build-fuzz/findings/<target>/ and the log in build-fuzz/logs/<target>.log. What fuzzing
# finds joins a seed corpus by hand (README.md, Fuzzing).
#
# FUZZ_JOBS targets run at once (default: the number of processors); FUZZ_TARGETS (names
# separated by spaces) runs only those.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${FUZZ_MODE:-time}
seconds=${FUZZ_SECONDS:-60}
seed=${FUZZ_SEED:-1}
timeout=${FUZZ_TIMEOUT:-10}
jobs=${FUZZ_JOBS:-$(nproc)}
build=build-fuzz
default_runs=20000

case "$mode" in
  time | runs) ;;
  *)
    echo "FUZZ_MODE must be time or runs, not $mode" >&2
    exit 2
    ;;
esac

cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVANE_FUZZING=ON >/dev/null
cmake --build "$build" -j "$(nproc)"

# In runs mode the targets run with address randomisation off: libFuzzer's comparison tracing
# sees pointer values too and draws mutations from them, so that with randomised addresses the
# same seed tries other inputs after a few thousand runs.
fixed_addresses=()
if [ "$mode" = runs ]; then
  if setarch "$(uname -m)" -R true 2>/dev/null; then
    fixed_addresses=(setarch "$(uname -m)" -R)
  else
    echo "fuzz: cannot turn address randomisation off (setarch -R); runs may differ" >&2
  fi
fi

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1:detect_stack_use_after_return=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
mkdir -p "$build/logs" "$build/results"
rm -f "$build"/results/*

# The test_runs of an options file, or the default.
test_runs() {  # <options file or empty>
  local runs=""
  [ -n "$1" ] && runs=$(sed -n 's/^test_runs=\([0-9][0-9]*\)$/\1/p' "$1" | tail -1)
  echo "${FUZZ_RUNS:-${runs:-$default_runs}}"
}

fuzz_one() {  # <name> <seed corpus> <dictionary or empty> <options file or empty>
  local name=$1 seeds=$2 dictionary=$3 options_file=$4
  local binary=$build/fuzzers/$name log=$build/logs/$name.log
  local findings=$build/findings/$name work=$build/corpus/$name
  mkdir -p "$findings"
  local options=(-artifact_prefix="$findings/" -timeout="$timeout" -rss_limit_mb=2048)
  local status=ok detail="" started=$SECONDS
  # Every seed once: the kept findings are regression inputs.
  if ! "$binary" "${options[@]}" "$seeds"/* >"$log" 2>&1; then
    status=FAILED
  else
    [ -n "$dictionary" ] && options+=(-dict="$dictionary")
    if [ "$mode" = runs ]; then
      # New inputs go to a folder emptied first (libFuzzer writes to the first one), so that
      # nothing of an earlier run changes what this one tries; it reads no other folder again.
      local runs
      runs=$(test_runs "$options_file")
      work=$build/runs-corpus/$name
      rm -rf "$work"
      mkdir -p "$work"
      options+=(-seed="$seed" -runs="$runs" -reload=0)
      detail=" from seed $seed"
    else
      mkdir -p "$work"
      options+=(-max_total_time="$seconds")
      detail=""
    fi
    local command=("${fixed_addresses[@]}" "$binary" "${options[@]}" "$work" "$seeds")
    echo "== ${command[*]}" >>"$log"
    if ! "${command[@]}" >>"$log" 2>&1; then
      status=FAILED
    fi
  fi
  local done_runs
  done_runs=$(grep -o 'Done [0-9]* runs' "$log" | tail -1 | grep -o '[0-9]*' || true)
  echo "$status" >"$build/results/$name"
  if [ "$status" = ok ]; then
    echo "fuzz $name: ok (${done_runs:-0} runs$detail, $((SECONDS - started)) s)"
  else
    echo "fuzz $name: FAILED, see $log and $findings/"
    grep -E 'fuzz check failed|ERROR: |SUMMARY: |runtime error' "$log" | head -5 | sed 's/^/    /'
  fi
}

running=0
# Fields by cut: read would merge the tabs around an empty field.
while IFS= read -r line; do
  [ -z "$line" ] && continue
  name=$(cut -f1 <<<"$line")
  if [ -n "${FUZZ_TARGETS:-}" ] && [[ " $FUZZ_TARGETS " != *" $name "* ]]; then continue; fi
  fuzz_one "$name" "$(cut -f2 <<<"$line")" "$(cut -f3 <<<"$line")" "$(cut -f4 <<<"$line")" &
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
