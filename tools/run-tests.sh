#!/usr/bin/env bash
# Builds everything and runs every test in parallel; then builds the whole
# project once more under AddressSanitizer (with leak detection) and
# UndefinedBehaviorSanitizer, without the benchmarks, into <build>-asan and
# runs every test there too. Extra arguments go to both ctest runs (e.g. -R web);
# HX_TEST_JOBS sets how many tests run at once (default: one per core).
# With every core busy, a test that times real media or real windows can miss
# its moment: a test is run a second time before it counts as failed.
#
# Leaks are waived only inside system libraries: tests/support/lsan.supp, plus
# the file of a deliverable's tests; tests/support/hxtest-run.sh hands them on.
# Test time-outs are three times longer in the sanitizer build
# (HX_TEST_TIMEOUT_FACTOR at configure time changes that).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# Object paths relative to the checkout, so that clones and worktrees in other
# folders (CI's among them) share one compiler cache; two full builds fit.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$top}" CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-25G}"
build="${HX_BUILD_DIR:-$top/build}"
asan="${build}-asan"
jobs="${HX_TEST_JOBS:-$(nproc)}"

"$top/tools/build.sh"
status=0
(cd "$build" && ctest --output-on-failure --repeat until-pass:2 -j"$jobs" "$@") || status=$?

# Configured each time, so that an older media-SDK-only configuration of the
# folder becomes the whole project.
cmake -S "$top" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHX_SANITIZE=ON \
  -DHX_MEDIASDK_ONLY=OFF -DHX_BUILD_BENCHMARKS=OFF >/dev/null
# A target that does not build fails the run, but every test that built still runs.
cmake --build "$asan" -- -k 0 || status=$?
(cd "$asan" &&
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure --repeat until-pass:2 -j"$jobs" "$@") || status=$?
exit $status
