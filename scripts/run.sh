#!/usr/bin/env bash
# Installs what the build needs, builds and starts solvane; arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh -DSOLVANE_TESTS=OFF -DSOLVANE_BENCH=OFF >/dev/null
exec "${SOLVANE_BUILD_DIR:-build}/app/solvane" "$@"
