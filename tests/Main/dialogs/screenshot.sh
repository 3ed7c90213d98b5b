#!/usr/bin/env bash
# Shows the publish point dialog and the type chooser (type mode, the demo
# types) on a virtual X screen and saves their pictures for a reviewer:
#   <build dir>/screenshots/publish-point-dialog.png, type-chooser.png
#   tests/Main/dialogs/screenshot.sh [build dir]   (default: build/asan)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
BUILD="${1:-$ROOT/build/asan}"
SHOT="$BUILD/tests/bin/publish-point-shot"
TEST="$BUILD/tests/bin/test_main_dialogs"
OUT="$BUILD/screenshots"
for f in "$SHOT" "$TEST"; do [ -x "$f" ] || { echo "not built: $f" >&2; exit 1; }; done
mkdir -p "$OUT"
rm -f "$OUT/publish-point-dialog.png" "$OUT/type-chooser.png"
QUOR_SOURCE_DIR="$ROOT" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" "$SHOT" "$OUT/publish-point-dialog.png" ru
test -s "$OUT/publish-point-dialog.png"
# The X keyboard library reads a string past its end, which the sanitizer's
# strict string checks of a sanitized build stop at.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0:detect_leaks=0"
export QUOR_BIN_DIR="${QUOR_BIN_DIR:-$BUILD/bin}" QUOR_SOURCE_DIR="${QUOR_SOURCE_DIR:-$ROOT}"
QUOR_SHOT_FILE="$OUT/type-chooser.png" QT_QPA_PLATFORM=xcb QTWEBENGINE_DISABLE_SANDBOX=1 \
  xvfb-run -a -s "-screen 0 1024x768x24" "$TEST" --gtest_filter='TypeChooserTest.Screenshot'
test -s "$OUT/type-chooser.png"
