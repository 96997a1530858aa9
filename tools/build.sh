#!/usr/bin/env bash
# Configures (once) and builds the whole project into build/ (or $HX_BUILD_DIR).
# Extra arguments go to CMake's configure step.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# Object paths relative to the checkout, so that clones and worktrees in other
# folders (CI's among them) share one compiler cache; a few full builds fit.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$top}" CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-25G}"
# Debug information names the build folder, which ccache otherwise hashes too.
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
build="${HX_BUILD_DIR:-$top/build}"

"$top/tools/install-deps.sh"
if [ ! -f "$build/build.ninja" ] || [ $# -gt 0 ]; then
  cmake -S "$top" -B "$build" -G Ninja "$@"
fi
cmake --build "$build"
