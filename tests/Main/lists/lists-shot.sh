#!/usr/bin/env bash
# The connection window with a searched, sorted list on page 2 and its page
# navigator, under a virtual X screen:
#   <build dir>/screenshots/list-tools.png
# Skipped (77) without xvfb-run.
set -euo pipefail
BUILD="${1:?build dir}"
command -v xvfb-run >/dev/null || exit 77
OUT="$BUILD/screenshots"
mkdir -p "$OUT"
rm -f "$OUT/list-tools.png"
QUOR_LISTS_SCREENSHOT="$OUT/list-tools.png" QT_QPA_PLATFORM=xcb \
  QUOR_BIN_DIR="$BUILD/bin" QUOR_SOURCE_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)" \
  xvfb-run -a -s "-screen 0 1100x768x24" "$BUILD/tests/bin/test_main_lists" \
  --gtest_filter=ListTest.ScreenshotOfASearchedSortedListOnPageTwo
test -s "$OUT/list-tools.png"
