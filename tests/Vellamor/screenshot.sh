#!/usr/bin/env bash
# Shows the editor's widgets (or, with a program name, that program's
# windows) on a virtual X screen and saves what the screen shows as
# <build dir>/screenshots/<picture> for a reviewer:
#   tests/Vellamor/screenshot.sh [build dir] [program] [picture] [screen]
#   (defaults: build/asan, vellamor-widgets-shot, vellamor-widgets.png, 720x500x24)
# Exit code 77 (skipped) without xvfb-run or import.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build/asan}" && pwd)"
for tool in xvfb-run import; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done
SHOT="$BUILD/tests/bin/${2:-vellamor-widgets-shot}"
NAME="${3:-vellamor-widgets.png}"
SCREEN="${4:-720x500x24}"
[ -x "$SHOT" ] || { echo "not built: $SHOT" >&2; exit 1; }
OUT="$BUILD/screenshots"
mkdir -p "$OUT"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

cat > "$WORK/run.sh" <<'INNER'
set -u
"$SHOT" "$WORK/ready" "$WORK/quit" &
pid=$!
for _ in $(seq 1 200); do
  [ -e "$WORK/ready" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
status=1
if [ -e "$WORK/ready" ]; then
  import -window root "$PICTURE" && status=0
fi
touch "$WORK/quit"
wait "$pid" || status=1
exit $status
INNER

mkdir -m 700 -p "$WORK/runtime"
env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$WORK/runtime" SHOT="$SHOT" WORK="$WORK" \
  PICTURE="$OUT/$NAME" \
  xvfb-run -a -n "$((200 + RANDOM % 600))" -s "-screen 0 $SCREEN" bash "$WORK/run.sh"
test -s "$OUT/$NAME"
echo "$OUT/$NAME"
