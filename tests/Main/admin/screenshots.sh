#!/usr/bin/env bash
# Shows the rules dialog and the log view with rows on a virtual X screen and
# saves their pictures as <build dir>/screenshots/rules-dialog.png and
# log-view.png for a reviewer to look at.
#   tests/Main/admin/screenshots.sh [build dir]   (default: build/asan)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
BUILD="${1:-$ROOT/build/asan}"
TEST="$BUILD/tests/bin/test_main_admin_dialogs"
OUT="$BUILD/screenshots"
[ -x "$TEST" ] || { echo "not built: $TEST" >&2; exit 1; }
mkdir -p "$OUT"
# One connection window per process, as under ctest.
for picture in RulesViewTest.APictureOfTheDialog LogViewTest.APictureOfTheViewWithRows; do
  ASAN_OPTIONS=detect_leaks=0 QUOR_SHOT_DIR="$OUT" QUOR_BIN_DIR="$BUILD/bin" QUOR_SOURCE_DIR="$ROOT" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1024x768x24" "$TEST" --gtest_filter="$picture"
done
test -s "$OUT/rules-dialog.png" && test -s "$OUT/log-view.png"
