#!/usr/bin/env bash
# The real program started with a "quor:" link that names document 650 of the
# fake server (the tree field demo of the Forms folder): after the login
# (answered with keys) the document opens in the content editor, whose tree
# fields show the site's folders; the picture is taken, then the user moves
# to the first tree, chooses the next node with the keyboard and saves and
# closes with Ctrl+Enter. The server's log must show the editor's read of the
# document and the document written.
#   tests/Vellamor/tree-e2e.sh <build dir>
#   picture: <build dir>/screenshots/tree-field-client.png
# Exit code 77 (skipped) without xvfb-run, xdotool or import.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="$(cd "${1:?build dir}" && pwd)"
for tool in xvfb-run import xdotool iconv; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done
BIN="$BUILD/bin"
for f in QUOR quor-testserver DLL/Main.so DLL/communicator.so DLL/Tree.so DLL/Grid.so DLL/Vellamor.so; do
  [ -e "$BIN/$f" ] || { echo "not built: $BIN/$f" >&2; exit 1; }
done
OUT="$BUILD/screenshots"
mkdir -p "$OUT"
SHOT="$OUT/tree-field-client.png"
rm -f "$SHOT"

WORK="$(mktemp -d)"
SERVER_PID=""
cleanup() {
  [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# The program folder: the program, its language file, the modules.
PROGRAM="$WORK/program"
mkdir -p "$PROGRAM"
cp "$BIN/QUOR" "$BIN/QUOR.lang" "$PROGRAM/"
ln -s "$BIN/lib" "$PROGRAM/lib"
ln -s "$BIN/DLL" "$PROGRAM/DLL"

# The fake server on a free port, with the demo data. Its output file exists
# before it starts: the background command opens it only once it runs.
: >"$WORK/server.out"
"$BIN/quor-testserver" --port 0 --seed "$ROOT/testserver/seed.xml" --log "$WORK/server.log" >"$WORK/server.out" 2>&1 &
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
# Waits until a window with that exact name is on the screen (or gone).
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
# The link names the stored connection: no list, the login dialog at once.
if wait_window "Log in to the server" shown; then
  sleep 0.3
  xdotool key Tab
  xdotool type --delay 20 admin
  xdotool key Return
  if wait_window "Log in to the server" gone; then
    sleep 3  # the window, then the editor with the document's form
    import -window root "$SHOT" && status=0
    # From the title to the first tree, the next node, saved and closed.
    xdotool key Tab
    sleep 0.3
    xdotool key Down
    sleep 0.3
    xdotool key ctrl+Return
    sleep 2
    # The status dialog a saved document's closing offers.
    xdotool key Escape
    sleep 1
  fi
fi
xdotool key alt+F4
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
exit $status
INNER

if ! env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY \
  QT_QPA_PLATFORM=xcb HOME="$HOME_DIR" TMPDIR="$HOME_DIR/tmp" XDG_RUNTIME_DIR="$HOME_DIR/runtime" \
  XDG_CONFIG_HOME="$HOME_DIR/config" PROGRAM="$PROGRAM" WORK="$WORK" SHOT="$SHOT" LINK="quor://admin@127.0.0.1:$PORT/id=650" \
  xvfb-run -a -n "$((200 + RANDOM % 600))" -s "-screen 0 1100x820x24" bash "$WORK/run.sh"; then
  echo "the tree field demo did not open" >&2
  cat "$WORK/quor.out" >&2 || true
  exit 1
fi

kill -TERM "$SERVER_PID"
wait "$SERVER_PID" || true
SERVER_PID=""
actions="$(grep -v '^GET ' "$WORK/server.log" | grep -v '^keepAlive$' | tr '\n' ' ')"
echo "server heard: $actions"
EXPECT="challenge login readUser getMessages *readContentTemplateExt*writeDocument*logout*"
case "$actions" in
  $EXPECT) ;;
  *) echo "unexpected requests: $actions" >&2; exit 1 ;;
esac
test -s "$SHOT"
echo "$SHOT"
