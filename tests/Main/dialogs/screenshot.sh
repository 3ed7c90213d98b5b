#!/usr/bin/env bash
# Shows the publish point dialog on a virtual X screen and saves its picture
# as <build dir>/screenshots/publish-point-dialog.png for a reviewer.
#   tests/Main/dialogs/screenshot.sh [build dir]   (default: build/asan)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
BUILD="${1:-$ROOT/build/asan}"
SHOT="$BUILD/tests/bin/publish-point-shot"
OUT="$BUILD/screenshots"
[ -x "$SHOT" ] || { echo "not built: $SHOT" >&2; exit 1; }
mkdir -p "$OUT"
QUOR_SOURCE_DIR="$ROOT" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" "$SHOT" "$OUT/publish-point-dialog.png" ru
test -s "$OUT/publish-point-dialog.png"
