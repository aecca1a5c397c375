#!/usr/bin/env bash
# Configures and builds into build/ (or $SOLVANE_BUILD_DIR). Extra arguments go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${SOLVANE_BUILD_DIR:-build}"
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S . -B "$build_dir" -G Ninja -DSOLVANE_WERROR="$werror" "$@"
cmake --build "$build_dir" -j"$(nproc)"
