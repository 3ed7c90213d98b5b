#!/usr/bin/env bash
# Runs every test of the build folder it is started in (ctest -j <jobs>,
# default nproc). A failed test runs once more, alone:
#   - one that fails again fails the run ("!! FAILED: <name>");
#   - one that passes the second time does not fail the run but is named
#     ("!! FLAKY: <name>", also in ../flaky-tests.txt) so that it is fixed,
#     not forgotten: a pass on the second try is no pass.
# Under load the leak checker's tracer can crash at a passed test's exit, which
# is why a second try exists at all.
# The tests on a virtual X screen share the screens of tests/xscreens.json,
# which the build folder's test list names (tests/CMakeLists.txt).
set -euo pipefail
jobs="${1:-$(nproc)}"
failed=Testing/Temporary/LastTestsFailed.log
rm -f "$failed" ../flaky-tests.txt
ctest --output-on-failure -j "$jobs" --timeout 600 && exit 0
[ -s "$failed" ] || { echo "ctest failed without a list of failed tests"; exit 1; }
first="$(cut -d: -f2- "$failed" | sort -u)"
echo "== the failed tests once more, one at a time"
again=""
if ! ctest --rerun-failed --output-on-failure -j 1 --timeout 600; then
  # ctest writes the list anew after a run with failures.
  again="$(cut -d: -f2- "$failed" | sort -u)"
  [ -n "$again" ] || again="$first"
fi
flaky="$(comm -23 <(printf '%s\n' "$first") <(printf '%s\n' "$again" | sed '/^$/d'))"
if [ -n "$flaky" ]; then
  printf '%s\n' "$flaky" >../flaky-tests.txt
  echo
  echo "!! FLAKY: these tests failed, then passed when run again alone - fix them:"
  # One line per test: a parameterised test's name holds spaces ("  # GetParam() = …").
  printf '%s\n' "$flaky" | sed 's/^/!! FLAKY: /'
fi
if [ -n "$again" ]; then
  echo
  echo "!! FAILED twice (the run fails):"
  printf '%s\n' "$again" | sed 's/^/!! FAILED: /'
  exit 1
fi
