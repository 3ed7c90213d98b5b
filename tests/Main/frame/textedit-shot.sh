#!/usr/bin/env bash
# The text editor of a logged-in window holding the design template of the
# Forms folder's text page, under a virtual X screen:
#   <build dir>/screenshots/textedit-template.png
# Skipped (77) without xvfb-run.
set -euo pipefail
BUILD="${1:?build dir}"
command -v xvfb-run >/dev/null || exit 77
OUT="$BUILD/screenshots"
mkdir -p "$OUT"
rm -f "$OUT/textedit-template.png"
QUOR_TEXTEDIT_SCREENSHOT="$OUT/textedit-template.png" QT_QPA_PLATFORM=xcb \
  QUOR_BIN_DIR="$BUILD/bin" QUOR_SOURCE_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)" \
  xvfb-run -a -s "-screen 0 800x600x24" "$BUILD/tests/bin/test_main_frame_editors" \
  --gtest_filter=TextEditSessionTest.ScreenshotOfADesignTemplateInTheTextEditor
test -s "$OUT/textedit-template.png"
