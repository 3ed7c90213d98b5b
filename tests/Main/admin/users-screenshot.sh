#!/usr/bin/env bash
# The administration sheet with a user's sheet over it on a logged-in window,
# under a virtual X screen: <build dir>/screenshots/user-sheets.png
# Skipped (77) without xvfb-run.
set -euo pipefail
BUILD="${1:?build dir}"
command -v xvfb-run >/dev/null || exit 77
OUT="$BUILD/screenshots"
mkdir -p "$OUT"
rm -f "$OUT/user-sheets.png"
QUOR_USERS_SCREENSHOT="$OUT/user-sheets.png" QT_QPA_PLATFORM=xcb \
  QUOR_BIN_DIR="$BUILD/bin" QUOR_SOURCE_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)" \
  xvfb-run -a -s "-screen 0 1024x768x24" "$BUILD/tests/bin/test_main_admin_users" \
  --gtest_filter=UserSheetTest.ScreenshotOfTheUserSheetOverTheAdministrationSheet
test -s "$OUT/user-sheets.png"
