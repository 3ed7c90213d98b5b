#!/usr/bin/env bash
# The connection window with the Gallery's list, its picture column drawn,
# under a virtual X screen:
#   <build dir>/screenshots/list-pictures.png
# Skipped (77) without xvfb-run.
set -euo pipefail
BUILD="${1:?build dir}"
command -v xvfb-run >/dev/null || exit 77
OUT="$BUILD/screenshots"
mkdir -p "$OUT"
rm -f "$OUT/list-pictures.png"
QUOR_PICTURES_SCREENSHOT="$OUT/list-pictures.png" QT_QPA_PLATFORM=xcb \
  QUOR_BIN_DIR="$BUILD/bin" QUOR_SOURCE_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)" \
  xvfb-run -a -s "-screen 0 1100x768x24" "$BUILD/tests/bin/test_main_frame" \
  --gtest_filter=GalleryWindow.ScreenshotOfAListWithPictures
test -s "$OUT/list-pictures.png"
