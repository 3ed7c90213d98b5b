#!/usr/bin/env bash
# The folder access page on a logged-in window, with all four folder
# pictures in the tree, under a virtual X screen:
#   <build dir>/screenshots/folder-access-page.png
# Skipped (77) without xvfb-run.
set -euo pipefail
BUILD="${1:?build dir}"
command -v xvfb-run >/dev/null || exit 77
OUT="$BUILD/screenshots"
mkdir -p "$OUT"
rm -f "$OUT/folder-access-page.png"
QUOR_ACL_SCREENSHOT="$OUT/folder-access-page.png" QT_QPA_PLATFORM=xcb \
  QUOR_BIN_DIR="$BUILD/bin" QUOR_SOURCE_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)" \
  xvfb-run -a -s "-screen 0 1024x768x24" "$BUILD/tests/bin/test_main_admin_acl" \
  --gtest_filter=AclPageTest.ScreenshotWithAllFourPictures
test -s "$OUT/folder-access-page.png"
