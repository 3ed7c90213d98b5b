#!/usr/bin/env bash
# Shows the document type editor with the seed's type "Catalogue" (links,
# sub-types, plug-ins) on a virtual X screen, one picture per tab:
#   <build dir>/screenshots/type-editor-0.png … type-editor-3.png
#   tests/Main/dialogs/type-editor-screenshot.sh [build dir]   (default: build/asan)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
BUILD="${1:-$ROOT/build/asan}"
TEST="$BUILD/tests/bin/test_main_type_editor"
OUT="$BUILD/screenshots"
[ -x "$TEST" ] || { echo "not built: $TEST" >&2; exit 1; }
mkdir -p "$OUT"
rm -f "$OUT"/type-editor-[0-3].png
# The X keyboard library reads a string past its end, which the sanitizer's
# strict string checks of a sanitized build stop at.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0:detect_leaks=0"
export QUOR_BIN_DIR="${QUOR_BIN_DIR:-$BUILD/bin}" QUOR_SOURCE_DIR="${QUOR_SOURCE_DIR:-$ROOT}"
QUOR_SHOT_FILE="$OUT/type-editor" QT_QPA_PLATFORM=xcb QTWEBENGINE_DISABLE_SANDBOX=1 \
  xvfb-run -a -s "-screen 0 1024x768x24" "$TEST" --gtest_filter='TypeEditorTest.Screenshot'
for tab in 0 1 2 3; do test -s "$OUT/type-editor-$tab.png"; done
