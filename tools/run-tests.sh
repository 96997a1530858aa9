#!/usr/bin/env bash
# Builds everything and runs every test in parallel; then builds the whole
# project once more under AddressSanitizer (with leak detection) and
# UndefinedBehaviorSanitizer, without the benchmarks, into <build>-asan and
# runs every test there too. Extra arguments go to both ctest runs (e.g. -R web);
# HX_TEST_JOBS sets how many tests run at once (default: one per core).
# With every core busy, a test that times real media or real windows can miss
# its moment: a test is run a second time before it counts as failed. Such a
# pass is no proof, so every test that needed its second run is listed at the
# end, before the closing "<n> passed, <n> failed" line (both builds together).
#
# Leaks are waived only inside system libraries: tests/support/lsan.supp, plus
# the file of a deliverable's tests; tests/support/hxtest-run.sh hands them on.
# Test time-outs are three times longer in the sanitizer build
# (HX_TEST_TIMEOUT_FACTOR at configure time changes that).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# Object paths relative to the checkout, so that clones and worktrees in other
# folders (CI's among them) share one compiler cache; a few full builds fit.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$top}" CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-25G}"
# Debug information names the build folder, which ccache otherwise hashes too.
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
build="${HX_BUILD_DIR:-$top/build}"
asan="${build}-asan"
jobs="${HX_TEST_JOBS:-$(nproc)}"

# ctest's own output, kept to be read once both runs are over.
logs=$(mktemp -d "${TMPDIR:-/tmp}/hxrun-tests.XXXXXX")
trap 'rm -rf "$logs"' EXIT

# Runs ctest in folder $1 with the rest of the arguments, its output also
# going to $logs/<name of the folder>.log; the status is ctest's.
run_ctest() {
  local folder="$1"; shift
  local log="$logs/$(basename "$folder").log"
  : >"$log"
  (cd "$folder" && ctest --output-on-failure --repeat until-pass:2 -j"$jobs" "$@") 2>&1 | tee "$log"
  return "${PIPESTATUS[0]}"
}

# The tests of one ctest log whose first result was not a pass and whose last
# one was: the second run hid a failure of the first.
second_run_passes() {
  sed -n 's/^[0-9/ ]*Test *#[0-9]*: \([^ ]*\) \.*[ *]*\(.*\)$/\1 \2/p' "$1" | awk '
    { name = $1; passed = ($2 == "Passed") }
    !(name in first) { first[name] = passed; order[++n] = name }
    { last[name] = passed }
    END { for (i = 1; i <= n; ++i) if (!first[order[i]] && last[order[i]]) print order[i] }'
}

"$top/tools/build.sh"
status=0
run_ctest "$build" "$@" || status=$?

# Configured each time, so that an older media-SDK-only configuration of the
# folder becomes the whole project.
cmake -S "$top" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHX_SANITIZE=ON \
  -DHX_MEDIASDK_ONLY=OFF -DHX_BUILD_BENCHMARKS=OFF >/dev/null
# A target that does not build fails the run, but every test that built still runs.
cmake --build "$asan" -- -k 0 || status=$?
# Every finding ends the process with SIGABRT (a crash dump where the program
# writes one); hxtest-run.sh adds where each process writes its report.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:abort_on_error=1 \
  run_ctest "$asan" "$@" || status=$?

passed=0 failed=0
echo
for folder in "$build" "$asan"; do
  log="$logs/$(basename "$folder").log"
  retried=$(second_run_passes "$log")
  if [ -n "$retried" ]; then
    echo "Passed only on their second run in $(basename "$folder")/ (a failure the retry hid):"
    sed 's/^/    /' <<<"$retried"
  else
    echo "No test needed a second run in $(basename "$folder")/."
  fi
  # "97% tests passed, 3 tests failed out of 100"
  read -r fails total < <(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests* failed out of \([0-9]*\)$/\1 \2/p' "$log" | tail -n1) || true
  failed=$((failed + ${fails:-0}))
  passed=$((passed + ${total:-0} - ${fails:-0}))
  fails= total=
done
echo "$passed passed, $failed failed"
exit $status
