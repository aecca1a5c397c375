#!/usr/bin/env bash
# Installs what the build needs, builds and starts solvane; arguments go to the program
# (none: the example level in a window).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh -DSOLVANE_TESTS=OFF -DSOLVANE_BENCH=OFF >/dev/null
# Without arguments, show the example level in a window.
[ "$#" -eq 0 ] && set -- docs/example_level.json
exec "${SOLVANE_BUILD_DIR:-build}/app/solvane" "$@"
