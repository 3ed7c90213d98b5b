#!/usr/bin/env bash
# The role map editor with the seeded rows on a logged-in window, under a
# virtual X screen:
#   <build dir>/screenshots/role-map-editor.png
# Skipped (77) without xvfb-run.
set -euo pipefail
BUILD="${1:?build dir}"
command -v xvfb-run >/dev/null || exit 77
OUT="$BUILD/screenshots"
mkdir -p "$OUT"
rm -f "$OUT/role-map-editor.png"
QUOR_ROLEMAP_SCREENSHOT="$OUT/role-map-editor.png" QT_QPA_PLATFORM=xcb \
  QUOR_BIN_DIR="$BUILD/bin" QUOR_SOURCE_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)" \
  xvfb-run -a -s "-screen 0 1024x768x24" "$BUILD/tests/bin/test_main_rolemap_editor" \
  --gtest_filter=RoleMapEditorTest.ScreenshotWithTheSeededRows
test -s "$OUT/role-map-editor.png"
