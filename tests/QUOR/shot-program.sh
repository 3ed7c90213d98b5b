#!/usr/bin/env bash
# The whole program as tests/support/screenshot.sh --handshake photographs it:
# bin/QUOR in a scratch program folder with the stand-in Main of
# tests/QUOR/fixtures, which writes the report of the windows on screen as the
# ready file once they are there and quits when the quit file appears.
#   tests/QUOR/shot-program.sh <build dir> <en|ru> <menu|window|tray|about> <ready file> <quit file>
#     menu    no connection window, the menu "system" open
#     window  one connection window with its tab
#     tray    three tray message pop-ups, sent by the stand-in Main from a worker thread
#     about   the about box with the program's page
# Fails when the program asked the user anything (its modal log) or ended badly.
set -euo pipefail
BUILD="$(cd "$1" && pwd)" LANGUAGE_NAME="$2" KIND="$3" READY="$4" QUIT="$5"
BIN="$BUILD/bin"
FIXTURES="$BUILD/tests/fixtures/QUOR"
[ -x "$BIN/QUOR" ] && [ -f "$FIXTURES/Main.so" ] || { echo "not built: $BIN/QUOR, $FIXTURES/Main.so" >&2; exit 1; }
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
PROGRAM="$WORK/program"
mkdir -p "$PROGRAM/DLL"
cp "$BIN/QUOR" "$BIN/QUOR.lang" "$PROGRAM/"
cp -r "$BIN/about" "$PROGRAM/about"
ln -s "$BIN/lib" "$PROGRAM/lib"
cp "$FIXTURES/Main.so" "$PROGRAM/DLL/"

home="$WORK/home"
mkdir -p "$home/tmp" "$home/runtime" "$home/config/QUOR Solutions"
chmod 700 "$home" "$home/tmp" "$home/runtime" "$home/config"
printf '[locale]\nlanguage=%s\n' "$LANGUAGE_NAME" >"$home/config/QUOR Solutions/QUOR.conf"
# The about box is a real dialog on screen: no scripted answers for that run.
modal=(QUOR_MODAL_LOG="$home/modal.log")
extra=()
case "$KIND" in
  about)
    modal=()
    extra=(QUOR_FIXTURE_NO_WINDOW=1 QUOR_FIXTURE_ABOUT=1 QTWEBENGINE_DISABLE_SANDBOX=1
           ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0) ;;
  menu) extra=(QUOR_FIXTURE_NO_WINDOW=1 QUOR_FIXTURE_OPEN_MENU=1) ;;
  tray) extra=(QUOR_FIXTURE_TRAY=3) ;;
  window) ;;
  *) echo "unknown kind: $KIND" >&2; exit 2 ;;
esac
env HOME="$home" TMPDIR="$home/tmp" XDG_RUNTIME_DIR="$home/runtime" \
  XDG_CONFIG_HOME="$home/config" XDG_STATE_HOME="$home/state" "${modal[@]}" \
  QUOR_FIXTURE_LOG="$home/fixture.log" QUOR_FIXTURE_QUIT_FILE="$QUIT" QUOR_FIXTURE_READY=1 \
  QUOR_FIXTURE_READY_FILE="$READY" "${extra[@]}" "$PROGRAM/QUOR"
# Nothing asked the user anything.
if [ -s "$home/modal.log" ]; then cat "$home/modal.log" >&2; exit 1; fi
