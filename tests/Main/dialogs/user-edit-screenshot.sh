#!/usr/bin/env bash
# Shows the fake server's user record 40 in the record dialog (the editor
# module's form of the type "person") on a virtual X screen and saves its
# picture for a reviewer:
#   <build dir>/screenshots/user-edit.png
#   tests/Main/dialogs/user-edit-screenshot.sh [build dir]   (default: build/asan)
# Exit code 77 (skipped) without xvfb-run.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build/asan}" && pwd)"
command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed: skipped"; exit 77; }
TEST="$BUILD/tests/bin/test_main_user_edit"
[ -x "$TEST" ] || { echo "not built: $TEST" >&2; exit 1; }
OUT="$BUILD/screenshots"
mkdir -p "$OUT"
rm -f "$OUT/user-edit.png"
# The X keyboard library reads a string past its end, which the sanitizer's
# strict string checks of a sanitized build stop at.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0:detect_leaks=0"
export QUOR_BIN_DIR="${QUOR_BIN_DIR:-$BUILD/bin}" QUOR_SOURCE_DIR="${QUOR_SOURCE_DIR:-$ROOT}"
QUOR_SHOT_FILE="$OUT/user-edit.png" QT_QPA_PLATFORM=xcb QTWEBENGINE_DISABLE_SANDBOX=1 \
  xvfb-run -a -s "-screen 0 1024x768x24" "$TEST" --gtest_filter='UserEditTest.Screenshot'
test -s "$OUT/user-edit.png"
echo "$OUT/user-edit.png"
