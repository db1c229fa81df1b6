#!/usr/bin/env bash
# Builds and runs every test: a plain build, then the Windows build with its tests under wine
# (scripts/windows-test.sh), then the same tests under
# AddressSanitizer + UndefinedBehaviorSanitizer, then the threaded tests under
# ThreadSanitizer, and last every fuzz target over its seed corpus and then over a fixed number
# of inputs from a fixed seed (scripts/fuzz.sh, FUZZ_MODE=runs), so that the stage gives the same
# verdict on every run. Any failure, sanitizer report or fuzzing finding fails the run.
# The soak (label soak, also threaded) runs in all three builds: for a minute each, its jobs
# finishing so that the leak check sees them. Each stage prints how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)

stage_started=$SECONDS
stage_done() {  # <name>
  echo "== $1 took $((SECONDS - stage_started)) s"
  stage_started=$SECONDS
}

configure_and_build() {  # <dir> [cmake args...]
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

echo "== plain build"
configure_and_build build
ctest --test-dir build --output-on-failure -j 1
stage_done "plain build"

echo "== Windows (cross-built, tests under wine)"
bash scripts/windows-test.sh
stage_done "Windows"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
configure_and_build build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_SANITIZERS=address,undefined -DQUORVANE_BUILD_BENCHMARKS=OFF
ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:allocator_may_return_null=1:detect_stack_use_after_return=0" \
  LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
  ctest --test-dir build-asan --output-on-failure -j 1 -LE 'no-sanitizer'
stage_done "AddressSanitizer + UndefinedBehaviorSanitizer"

echo "== ThreadSanitizer (threaded tests)"
configure_and_build build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_SANITIZERS=thread -DQUORVANE_BUILD_BENCHMARKS=OFF
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan.supp" \
  ctest --test-dir build-tsan --output-on-failure -j 1 -L threaded
stage_done "ThreadSanitizer"

echo "== Fuzzing (each target over its seeds, then its test_runs inputs from seed 1)"
FUZZ_MODE=runs FUZZ_SEED=1 bash scripts/fuzz.sh
stage_done "fuzzing"
