#!/usr/bin/env bash
# Shows the document chooser (the fake server's folder tree, News listed with
# one row current) and the move target chooser on a virtual X screen and
# saves their pictures for a reviewer:
#   <build dir>/screenshots/document-chooser.png, move-documents.png
#   tests/Main/dialogs/chooser-screenshot.sh [build dir]   (default: build/asan)
# Exit code 77 (skipped) without xvfb-run.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build/asan}" && pwd)"
command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed: skipped"; exit 77; }
TEST="$BUILD/tests/bin/test_main_choosers"
[ -x "$TEST" ] || { echo "not built: $TEST" >&2; exit 1; }
OUT="$BUILD/screenshots"
mkdir -p "$OUT"
rm -f "$OUT/document-chooser.png" "$OUT/move-documents.png"
# The X keyboard library reads a string past its end, which the sanitizer's
# strict string checks of a sanitized build stop at.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0:detect_leaks=0"
export QUOR_BIN_DIR="${QUOR_BIN_DIR:-$BUILD/bin}" QUOR_SOURCE_DIR="${QUOR_SOURCE_DIR:-$ROOT}"
QUOR_SHOT_FILE="$OUT/document-chooser.png" QUOR_MOVE_SHOT_FILE="$OUT/move-documents.png" QT_QPA_PLATFORM=xcb QTWEBENGINE_DISABLE_SANDBOX=1 \
  xvfb-run -a -s "-screen 0 1024x768x24" "$TEST" --gtest_filter='SelectDocumentTest.Screenshot:MoveDocumentsTest.Screenshot'
test -s "$OUT/document-chooser.png"
test -s "$OUT/move-documents.png"
echo "$OUT/document-chooser.png $OUT/move-documents.png"
