#!/usr/bin/env bash
# Builds into build-san/ with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs the tests there; the first report of either ends its test, which
# then fails. Leak detection is off.
#   scripts/sanitize.sh                          every test program, every test
#   scripts/sanitize.sh test_nexdb test_posting  only those programs and their tests
#   scripts/sanitize.sh 'test_trans=^VoidCheck\.'
#                                                builds test_trans and runs only its
#                                                tests whose names (Suite.Case) match
#                                                the regular expression (ctest -R)
# SANITIZE_JOBS sets the build's and the run's parallel jobs (default: the cores).
set -euo pipefail
cd "$(dirname "$0")/.."
targets=()
whole=()
picked=()
for arg in "$@"; do
  program=${arg%%=*}
  if [ -z "$program" ] || [ "$arg" = "$program=" ]; then
    echo "sanitize.sh: '$arg' names no program or no tests" >&2
    exit 2
  fi
  targets+=("$program")
  if [ "$arg" = "$program" ]; then whole+=("$program"); else picked+=("$arg"); fi
done
jobs=${SANITIZE_JOBS:-$(nproc 2>/dev/null || echo 2)}
launch=()
if command -v ccache >/dev/null 2>&1; then
  launch=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_SANITIZE=ON "${launch[@]}" >/dev/null
# Out-of-memory paths are tested with sizes no allocator grants: those
# allocations fail as they would without the sanitizer, not as a report.
export ASAN_OPTIONS=detect_leaks=0:halt_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
run=(ctest --test-dir build-san --output-on-failure -j "$jobs" --timeout 1800)
if [ $# -eq 0 ]; then
  cmake --build build-san -j "$jobs"
  exec "${run[@]}"
fi
cmake --build build-san -j "$jobs" --target "${targets[@]}"
# ctest runs the tests that match both its label and its name pattern, so a
# program with a pattern runs on its own after the whole ones; each run goes
# ahead when one before it failed.
failed=0
if [ ${#whole[@]} -gt 0 ]; then
  "${run[@]}" -L "^($(IFS='|'; echo "${whole[*]}"))\$" || failed=1
fi
for arg in "${picked[@]}"; do
  # A pattern that matches nothing (a test renamed) fails instead of passing empty.
  "${run[@]}" --no-tests=error -L "^${arg%%=*}\$" -R "${arg#*=}" || failed=1
done
exit $failed
