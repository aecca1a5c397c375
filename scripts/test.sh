#!/usr/bin/env bash
# Installs what the build needs, builds everything (the tests and the benchmarks whatever an
# earlier configure chose) and runs every test; a run that finds no test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh -DSOLVANE_TESTS=ON -DSOLVANE_BENCH=ON
build_dir="${SOLVANE_BUILD_DIR:-build}"
ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -j"$(nproc)"
