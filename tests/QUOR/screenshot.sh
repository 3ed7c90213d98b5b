#!/usr/bin/env bash
# Runs the program on a virtual X screen, in English and in Russian, with the
# stand-in Main of tests/QUOR/fixtures in a scratch program folder, and saves
# what the screen shows for a reviewer:
#   <build dir>/screenshots/quor-<en|ru>-menu.png    no connection window, menu "system" open
#   <build dir>/screenshots/quor-<en|ru>-window.png  one connection window with its tab
#   <build dir>/screenshots/quor-en-tray.png         three tray message popups, sent by
#                                                    the stand-in Main from a worker thread
#   <build dir>/screenshots/quor-<en|ru>-about.png   the about box with the program's page
#   tests/QUOR/screenshot.sh [build dir]   (default: build-mainwindow)
# Exit code 77 (skipped) without xvfb-run or import.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build-mainwindow}" && pwd)"
for tool in xvfb-run import; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done
BIN="$BUILD/bin"
FIXTURES="$BUILD/tests/fixtures/QUOR"
[ -x "$BIN/QUOR" ] && [ -f "$FIXTURES/Main.so" ] || { echo "not built: $BIN/QUOR, $FIXTURES/Main.so" >&2; exit 1; }
OUT="$BUILD/screenshots"
mkdir -p "$OUT"

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
PROGRAM="$WORK/program"
mkdir -p "$PROGRAM/DLL"
cp "$BIN/QUOR" "$BIN/QUOR.lang" "$PROGRAM/"
cp -r "$BIN/about" "$PROGRAM/about"
ln -s "$BIN/lib" "$PROGRAM/lib"
cp "$FIXTURES/Main.so" "$PROGRAM/DLL/"

# One run of the program on its own X screen (numbered apart from other tests
# that start one at the same time); the picture is taken once the
# stand-in Main reports the window ready.
cat > "$WORK/run.sh" <<'INNER'
set -u
"$PROGRAM/QUOR" &
pid=$!
for _ in $(seq 1 300); do
  grep -q " ready$" "$QUOR_FIXTURE_LOG" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
status=1
if grep -q " ready$" "$QUOR_FIXTURE_LOG" 2>/dev/null; then
  sleep 0.5  # let the last paint reach the screen
  import -window root "$SHOT" && status=0
fi
touch "$QUOR_FIXTURE_QUIT_FILE"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
exit $status
INNER

shoot() {
  local lang="$1" kind="$2"
  local home="$WORK/$lang-$kind"
  mkdir -p "$home/tmp" "$home/runtime" "$home/config/QUOR Solutions"
  chmod 700 "$home" "$home/tmp" "$home/runtime" "$home/config"
  printf '[locale]\nlanguage=%s\n' "$lang" > "$home/config/QUOR Solutions/QUOR.conf"
  # The about box is a real dialog on screen: no scripted answers for that run.
  local modal=(QUOR_MODAL_LOG="$home/modal.log")
  local extra=()
  if [ "$kind" = about ]; then
    modal=()
    extra=(QUOR_FIXTURE_NO_WINDOW=1 QUOR_FIXTURE_ABOUT=1 QTWEBENGINE_DISABLE_SANDBOX=1
           ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0)
  elif [ "$kind" = menu ]; then
    extra=(QUOR_FIXTURE_NO_WINDOW=1 QUOR_FIXTURE_OPEN_MENU=1)
  elif [ "$kind" = tray ]; then
    extra=(QUOR_FIXTURE_TRAY=3)
  fi
  env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY \
    QT_QPA_PLATFORM=xcb HOME="$home" TMPDIR="$home/tmp" XDG_RUNTIME_DIR="$home/runtime" \
    XDG_CONFIG_HOME="$home/config" XDG_STATE_HOME="$home/state" "${modal[@]}" \
    QUOR_FIXTURE_LOG="$home/fixture.log" QUOR_FIXTURE_QUIT_FILE="$home/quit" QUOR_FIXTURE_READY=1 \
    PROGRAM="$PROGRAM" SHOT="$OUT/quor-$lang-$kind.png" "${extra[@]}" \
    xvfb-run -a -n "$((200 + RANDOM % 600))" -s "-screen 0 1100x820x24" bash "$WORK/run.sh"
  test -s "$OUT/quor-$lang-$kind.png"
  # Nothing asked the user anything.
  if [ -s "$home/modal.log" ]; then cat "$home/modal.log" >&2; return 1; fi
  echo "$OUT/quor-$lang-$kind.png"
}

for lang in en ru; do
  for kind in menu window; do
    shoot "$lang" "$kind"
  done
done
shoot en tray
for lang in en ru; do
  shoot "$lang" about
done
# The two languages show different texts.
! cmp -s "$OUT/quor-en-menu.png" "$OUT/quor-ru-menu.png"
