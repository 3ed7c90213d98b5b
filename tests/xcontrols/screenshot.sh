#!/usr/bin/env bash
# Shows the sample dialog on a virtual X screen and saves its picture as
# <build dir>/screenshots/xcontrols-dialog.png for a reviewer to look at.
#   tests/xcontrols/screenshot.sh [build dir]   (default: build-dialogs)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="${1:-$ROOT/build-dialogs}"
SHOT="$BUILD/tests/bin/xcontrols-shot"
OUT="$BUILD/screenshots"
[ -x "$SHOT" ] || { echo "not built: $SHOT" >&2; exit 1; }
mkdir -p "$OUT"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" "$SHOT" "$OUT/xcontrols-dialog.png"
test -s "$OUT/xcontrols-dialog.png"
