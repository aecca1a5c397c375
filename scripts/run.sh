#!/usr/bin/env bash
# Installs what the build needs, builds solvane and starts it; arguments go to the program
# (none: the game in a window). The set-up's and the build's progress and errors are shown on
# stderr, so stdout carries only the program's own output.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >&2
bash scripts/build.sh --target solvane >&2
exec "${SOLVANE_BUILD_DIR:-build}/app/solvane" "$@"
