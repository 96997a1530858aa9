#!/usr/bin/env bash
# Builds everything and runs every test in parallel; then builds the media SDK
# once more under AddressSanitizer and UndefinedBehaviorSanitizer and runs its
# tests there. Extra arguments go to ctest (e.g. -R web).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="${HX_BUILD_DIR:-$top/build}"
jobs=$(nproc)

"$top/tools/build.sh"
status=0
(cd "$build" && ctest --output-on-failure -j"$jobs" "$@") || status=$?

if [ -f "$top/mediasdk/CMakeLists.txt" ]; then
  asan="${build}-asan"
  [ -f "$asan/build.ninja" ] || cmake -S "$top" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DHX_MEDIASDK_ONLY=ON -DHX_SANITIZE=ON -DHX_BUILD_BENCHMARKS=OFF
  cmake --build "$asan"
  (cd "$asan" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j"$jobs" "$@") || status=$?
fi
exit $status
