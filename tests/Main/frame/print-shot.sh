#!/usr/bin/env bash
# The print dialog the print command opens on a focused document list, the
# connection window behind it, under a virtual X screen:
#   <build dir>/screenshots/print-dialog.png
# Skipped (77) without xvfb-run.
set -euo pipefail
BUILD="${1:?build dir}"
command -v xvfb-run >/dev/null || exit 77
OUT="$BUILD/screenshots"
mkdir -p "$OUT"
rm -f "$OUT/print-dialog.png"
QUOR_PRINT_SCREENSHOT="$OUT/print-dialog.png" QT_QPA_PLATFORM=xcb QTWEBENGINE_DISABLE_SANDBOX=1 \
  QUOR_BIN_DIR="$BUILD/bin" QUOR_SOURCE_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)" \
  xvfb-run -a -s "-screen 0 1100x768x24" "$BUILD/tests/bin/test_main_frame_pages" \
  --gtest_filter=PrintTest.ScreenshotOfThePrintDialog
test -s "$OUT/print-dialog.png"
