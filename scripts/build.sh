#!/usr/bin/env bash
# Configures and builds into build/ (or $SOLVANE_BUILD_DIR), showing the build's progress and
# errors. Arguments go to cmake's configure step, except "--target T", which builds only T.
# Each caller passes the options it needs, so what an earlier configure left in the cache never
# decides what is built.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${SOLVANE_BUILD_DIR:-build}"
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
configure=()
targets=()
while [ "$#" -gt 0 ]; do
  case "$1" in
    --target) targets+=(--target "$2"); shift 2 ;;
    *) configure+=("$1"); shift ;;
  esac
done
cmake -S . -B "$build_dir" -G Ninja -DSOLVANE_WERROR="$werror" "${configure[@]}"
cmake --build "$build_dir" -j"$(nproc)" "${targets[@]}"
