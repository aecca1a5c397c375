#!/usr/bin/env bash
# Installs what the build needs, builds everything (the tests and the benchmarks whatever an
# earlier configure chose) and runs every test; a run that finds no test fails. Then the test
# programs that draw nothing (engine, framework, the game's geometry, levels and tracer) run
# again under AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer
# (scripts/sanitize.sh, build-san/); SOLVANE_SKIP_SANITIZE=1 skips that part.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh -DSOLVANE_TESTS=ON -DSOLVANE_BENCH=ON
build_dir="${SOLVANE_BUILD_DIR:-build}"
ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -j"$(nproc)"
if [ "${SOLVANE_SKIP_SANITIZE:-}" != 1 ]; then
  SOLVANE_SANITIZE_PART=core bash scripts/sanitize.sh
fi
