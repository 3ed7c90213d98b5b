#!/usr/bin/env bash
# Shows the folder properties sheet (servers below 105) for a new folder
# inside the seed's Filtered folder, its main page on the links tab, on a
# virtual X screen:
#   <build dir>/screenshots/folder-sheet-links.png
#   tests/Main/dialogs/folder-sheet-screenshot.sh [build dir]   (default: build/asan)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
BUILD="${1:-$ROOT/build/asan}"
TEST="$BUILD/tests/bin/test_main_dialogs"
OUT="$BUILD/screenshots"
[ -x "$TEST" ] || { echo "not built: $TEST" >&2; exit 1; }
mkdir -p "$OUT"
rm -f "$OUT/folder-sheet-links.png"
# The X keyboard library reads a string past its end, which the sanitizer's
# strict string checks of a sanitized build stop at.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0:detect_leaks=0"
export QUOR_BIN_DIR="${QUOR_BIN_DIR:-$BUILD/bin}" QUOR_SOURCE_DIR="${QUOR_SOURCE_DIR:-$ROOT}"
QUOR_SHOT_FILE="$OUT/folder-sheet-links.png" QT_QPA_PLATFORM=xcb QTWEBENGINE_DISABLE_SANDBOX=1 \
  xvfb-run -a -s "-screen 0 1024x768x24" "$TEST" --gtest_filter='StripePropertiesTest.Screenshot'
test -s "$OUT/folder-sheet-links.png"
