#!/usr/bin/env bash
# The real program started with a "quor:" link to the HTML field demo
# (document 620 of the fake server): after the login the document opens in
# the content editor; a click into the HTML field's page, a word typed, Save.
# The editor with the field and its toolbar is photographed, and the fake
# server's document must then hold the word (read back over the wire).
#   tests/Vellamor/htmlfield-e2e.sh <build dir>
#   picture: <build dir>/screenshots/htmlfield-editor.png
# Exit code 77 (skipped) without xvfb-run, xdotool, import, curl or bzip2.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="$(cd "${1:?build dir}" && pwd)"
for tool in xvfb-run import xdotool iconv curl bzip2; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done
BIN="$BUILD/bin"
for f in QUOR quor-testserver DLL/Main.so DLL/communicator.so DLL/Tree.so DLL/Grid.so DLL/Vellamor.so; do
  [ -e "$BIN/$f" ] || { echo "not built: $BIN/$f" >&2; exit 1; }
done
OUT="$BUILD/screenshots"
mkdir -p "$OUT"
SHOT="$OUT/htmlfield-editor.png"
rm -f "$SHOT"
WORD="Quagga$RANDOM"

WORK="$(mktemp -d)"
SERVER_PID=""
cleanup() {
  [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

PROGRAM="$WORK/program"
mkdir -p "$PROGRAM"
cp "$BIN/QUOR" "$BIN/QUOR.lang" "$PROGRAM/"
ln -s "$BIN/lib" "$PROGRAM/lib"
ln -s "$BIN/DLL" "$PROGRAM/DLL"

: >"$WORK/server.out"
"$BIN/quor-testserver" --port 0 --seed "$ROOT/testserver/seed.xml" >"$WORK/server.out" 2>&1 &
SERVER_PID=$!
PORT=""
for _ in $(seq 1 100); do
  PORT="$(sed -n 's|^listening on http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$WORK/server.out")"
  [ -n "$PORT" ] && break
  sleep 0.1
done
[ -n "$PORT" ] || { cat "$WORK/server.out" >&2; echo "the server did not start" >&2; exit 1; }
bash "$ROOT/scripts/demo-seed.sh" "$PORT" admin "$PROGRAM/QUOR.data"

HOME_DIR="$WORK/home"
mkdir -p "$HOME_DIR/tmp" "$HOME_DIR/runtime" "$HOME_DIR/config/QUOR Solutions"
chmod 700 "$HOME_DIR" "$HOME_DIR/tmp" "$HOME_DIR/runtime" "$HOME_DIR/config"
printf '[locale]\nlanguage=en\n' >"$HOME_DIR/config/QUOR Solutions/QUOR.conf"

cat >"$WORK/run.sh" <<'INNER'
set -u
wait_window() {
  for _ in $(seq 1 200); do
    if xdotool search --name "^$1\$" >/dev/null 2>&1; then [ "$2" = shown ] && return 0
    else [ "$2" = gone ] && return 0; fi
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
"$PROGRAM/QUOR" "$LINK" >"$WORK/quor.out" 2>&1 &
pid=$!
status=1
if wait_window "Log in to the server" shown; then
  sleep 0.3
  xdotool key Tab
  xdotool type --delay 20 admin
  xdotool key Return
  if wait_window "Log in to the server" gone; then
    sleep 4  # the window, then the editor with the document's form and its page
    # Into the field's page (the editor's layout on this screen), to its
    # start, then the word; Save is the editor's button.
    xdotool mousemove $FIELD_X $FIELD_Y click 1
    sleep 0.5
    xdotool key ctrl+Home
    xdotool type --delay 30 "$WORD "
    sleep 0.5
    import -window root "$SHOT" && status=0
    xdotool mousemove $SAVE_X $SAVE_Y click 1
    sleep 2
  fi
fi
xdotool key alt+F4
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
exit $status
INNER

if ! env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY \
  QT_QPA_PLATFORM=xcb QTWEBENGINE_DISABLE_SANDBOX=1 ASAN_OPTIONS=detect_leaks=0 HOME="$HOME_DIR" TMPDIR="$HOME_DIR/tmp" XDG_RUNTIME_DIR="$HOME_DIR/runtime" \
  XDG_CONFIG_HOME="$HOME_DIR/config" PROGRAM="$PROGRAM" WORK="$WORK" SHOT="$SHOT" WORD="$WORD" \
  FIELD_X="${FIELD_X:-500}" FIELD_Y="${FIELD_Y:-420}" SAVE_X="${SAVE_X:-885}" SAVE_Y="${SAVE_Y:-749}" \
  LINK="quor://admin@127.0.0.1:$PORT/id=620" \
  xvfb-run -a -n "$((200 + RANDOM % 600))" -s "-screen 0 1100x820x24" bash "$WORK/run.sh"; then
  echo "the link did not reach the editor" >&2
  cat "$WORK/quor.out" >&2 || true
  exit 1
fi

cp "$WORK/quor.out" "$OUT/htmlfield-e2e.out" 2>/dev/null || true

# The server's copy of the document, read over the wire: lines, an empty
# line, the bzip2 payload.
printf 'action=readDocument\nid=620\n' >"$WORK/ask"
curl -s --data-binary @"$WORK/ask" -o "$WORK/reply" "http://127.0.0.1:$PORT/cgi-bin/quor/quorserver"
python3 - "$WORK/reply" "$WORD" <<'PY'
import bz2, sys
data = open(sys.argv[1], "rb").read()
head, _, packed = data.partition(b"\n\n")
text = bz2.decompress(packed).decode("utf-8", "replace") if packed else head.decode("utf-8", "replace")
if sys.argv[2] not in text:
    print("the server's document does not hold the word:", text[:400], file=sys.stderr)
    sys.exit(1)
print("the server's document holds", sys.argv[2])
PY
test -s "$SHOT"
echo "$SHOT"
