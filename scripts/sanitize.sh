#!/usr/bin/env bash
# Builds the tests and the fuzz harnesses with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (leak detection on) at -O1 into build-san/ (or
# $SOLVANE_SANITIZE_DIR), runs every test there, then each fuzzer briefly (scripts/fuzz.sh).
# Any sanitizer report fails the run. Arguments go to ctest (e.g. -R framework_state);
# SOLVANE_JOBS sets the parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
SOLVANE_EXTRA_PACKAGES="clang libclang-rt-14-dev" bash scripts/setup.sh
dir="${SOLVANE_SANITIZE_DIR:-build-san}"
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
launcher=()
command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
jobs="${SOLVANE_JOBS:-$(nproc)}"
cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DSOLVANE_WERROR="$werror" \
  -DSOLVANE_TESTS=ON -DSOLVANE_BENCH=OFF -DSOLVANE_SANITIZE=ON -DSOLVANE_FUZZ=ON
cmake --build "$dir" -j"$jobs"
# Every report is fatal; leaks are reported at exit of each test program and of the program
# the tests start.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0:strict_init_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# Only the system's GL driver is exempt from leak reports (see the file).
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
ctest --test-dir "$dir" --output-on-failure --no-tests=error -j"$jobs" "$@"
SOLVANE_FUZZ_DIR="$dir" bash scripts/fuzz.sh "${SOLVANE_FUZZ_SECONDS:-10}"
