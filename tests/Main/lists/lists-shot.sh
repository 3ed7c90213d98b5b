#!/usr/bin/env bash
# A test that photographs a logged-in window, run under a virtual X screen:
#   lists-shot.sh <build dir> [test program] [test name] [picture]
# (defaults: the window with a searched, sorted list on page 2 and its page
# navigator, <build dir>/screenshots/list-tools.png). The test saves the
# picture where QUOR_LISTS_SCREENSHOT names. Skipped (77) without xvfb-run.
set -euo pipefail
BUILD="${1:?build dir}"
PROGRAM="${2:-test_main_lists}"
TEST="${3:-ListTest.ScreenshotOfASearchedSortedListOnPageTwo}"
PICTURE="${4:-list-tools.png}"
command -v xvfb-run >/dev/null || exit 77
OUT="$BUILD/screenshots"
mkdir -p "$OUT"
rm -f "$OUT/$PICTURE"
QUOR_LISTS_SCREENSHOT="$OUT/$PICTURE" QT_QPA_PLATFORM=xcb QTWEBENGINE_DISABLE_SANDBOX=1 \
  QUOR_BIN_DIR="$BUILD/bin" QUOR_SOURCE_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)" \
  xvfb-run -a -s "-screen 0 1100x768x24" "$BUILD/tests/bin/$PROGRAM" --gtest_filter="$TEST"
test -s "$OUT/$PICTURE"
