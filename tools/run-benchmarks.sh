#!/usr/bin/env bash
# Builds the project and runs every benchmark in build/bench-bin, one after the
# other (they measure speed, so they must not share the machine with each other).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# A Release tree of its own, so the everyday build keeps its debug information.
export HX_BUILD_DIR="${HX_BUILD_DIR:-$top/build-release}"
build="$HX_BUILD_DIR"
[ -f "$build/build.ninja" ] || cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
"$top/tools/build.sh"
for bench in "$build"/bench-bin/*; do
  [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  "$top/tests/support/hxtest-run.sh" "" "$bench" "$@"
done
