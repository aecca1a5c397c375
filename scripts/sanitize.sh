#!/usr/bin/env bash
# Builds the tests and the fuzz harnesses with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (leak detection on) at -O1 into build-san/ (or
# $SOLVANE_SANITIZE_DIR), runs every test there, then each fuzzer briefly (scripts/fuzz.sh).
# Any sanitizer report fails the run. Arguments go to ctest (e.g. -R framework_state);
# SOLVANE_JOBS sets the parallel jobs (default: every core).
# SOLVANE_SANITIZE_PART=core builds and runs only the test programs that need no GL context or
# window (engine, framework, and the game's geometry, level reader and light tracer; what the
# test command runs), without the fuzzers.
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
# The test programs that draw nothing (GL, the UI, the console and the window tests need the
# driver and take the longest to build). The game's three are its untrusted-input and tracer code.
core_tests=(engine_math_tests engine_async_tests engine_tween_tests engine_core_tests engine_physics2d_tests
  engine_input_tests engine_platform_tests engine_particles_tests engine_audio_tests engine_sdk_tests
  engine_sdlinput_tests framework_base_tests framework_state_tests framework_device_tests
  framework_analytics_tests framework_ads_tests framework_boot_tests
  game_geometry_tests game_level_tests game_board_tests)
part="${SOLVANE_SANITIZE_PART:-all}"
case "$part" in
  all) cmake --build "$dir" -j"$jobs" ;;
  core) cmake --build "$dir" -j"$jobs" --target "${core_tests[@]}" ;;
  *) echo "SOLVANE_SANITIZE_PART must be all or core, not '$part'" >&2; exit 2 ;;
esac
# Every report is fatal; leaks are reported at exit of each test program and of the program
# the tests start.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0:strict_init_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# Only the system's GL driver is exempt from leak reports (see the file).
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# Mesa is loaded and unloaded with every GL context, and each unload strands what it allocated,
# with its code gone so the report has no name to match. Loaded once for the whole run (the
# tests and the programs they start), it stays mapped and its memory stays reachable.
multiarch="$(gcc -dumpmachine 2>/dev/null || echo x86_64-linux-gnu)"
keep=()
for lib in "/usr/lib/$multiarch/libEGL_mesa.so.0" "/usr/lib/$multiarch/libGLX_mesa.so.0" \
           "/usr/lib/$multiarch/dri/swrast_dri.so"; do
  [ -f "$lib" ] && keep+=("$lib")
done
preload="$(IFS=:; echo "${keep[*]}")"
if [ "$part" = core ]; then
  regex="^($(IFS='|'; echo "${core_tests[*]}"))\$"
  LD_PRELOAD="$preload" ctest --test-dir "$dir" --output-on-failure --no-tests=error -j"$jobs" -R "$regex" "$@"
  exit 0
fi
LD_PRELOAD="$preload" ctest --test-dir "$dir" --output-on-failure --no-tests=error -j"$jobs" "$@"
SOLVANE_FUZZ_DIR="$dir" bash scripts/fuzz.sh "${SOLVANE_FUZZ_SECONDS:-10}"
