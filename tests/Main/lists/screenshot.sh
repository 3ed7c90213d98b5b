#!/usr/bin/env bash
# Shows the grid template editor's properties tab (a template with a column
# of each type, read from the fake server) on a virtual X screen and saves
# it for a reviewer: <build dir>/screenshots/grid-template-editor.png
#   tests/Main/lists/screenshot.sh [build dir]   (default: build/asan)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
BUILD="${1:-$ROOT/build/asan}"
TEST="$BUILD/tests/bin/test_main_grid_templates"
OUT="$BUILD/screenshots"
[ -x "$TEST" ] || { echo "not built: $TEST" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed: skipped"; exit 77; }
mkdir -p "$OUT"
rm -f "$OUT/grid-template-editor.png"
# The X keyboard library reads a string past its end, which the sanitizer's
# strict string checks of a sanitized build stop at.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0:detect_leaks=0"
export QUOR_BIN_DIR="${QUOR_BIN_DIR:-$BUILD/bin}" QUOR_SOURCE_DIR="${QUOR_SOURCE_DIR:-$ROOT}"
QUOR_SHOT_FILE="$OUT/grid-template-editor.png" QT_QPA_PLATFORM=xcb QTWEBENGINE_DISABLE_SANDBOX=1 \
  xvfb-run -a -s "-screen 0 1024x768x24" "$TEST" --gtest_filter='GridTemplateTest.Screenshot'
test -s "$OUT/grid-template-editor.png"
echo "$OUT/grid-template-editor.png"
