#!/usr/bin/env bash
# The real program with its real modules logs in to the fake content server on
# a virtual X screen, the way a person does it: the connection list and the
# login dialog are answered with keys. The window is photographed, the program
# is ended with Alt+F4, and the server's log must show the login's requests in
# order and the logout at the end.
#   tests/Main/frame/login-e2e.sh <build dir>
#   picture: <build dir>/screenshots/login-window.png
# Other walks reuse it through these variables:
#   E2E_PICTURE  the picture's name
#   E2E_LINK     set (even empty): the program starts with the "quor:" link of
#                the fake server's connection, this text after its host
#                ("id=100"): straight to the login dialog, no folder picked
#   E2E_PICK     "x y" of the folder clicked after opening the top one
#   E2E_PICKED   the request that pick leads to ("readGridXml"), waited for
#   E2E_SETTLE   seconds after the login (and the pick) before the steps
#   E2E_STEPS    commands run then (they may use wait_window, wait_focus, log_in,
#                wait_log and log_mark (tests/support/wait-log.sh: the server's
#                log, marked once the login's window has its tree, or its
#                document's form with a link "id=..."), and wait for the state a
#                step needs, not for a time: wait_until WHAT COMMAND... (a minute),
#                pixel/colour_is/drawn (what the screen shows), opens COMMAND (a
#                menu or pop-up it opened), dialog COMMAND and closed (a dialog it
#                opened, with the keyboard, then gone), changes X Y W H COMMAND
#                (an area it redrew); $OUT, $SHOT, $PORT, $PROGRAM, $LINK, $WORK)
#   E2E_OWN_SHOT set: the steps take the photograph themselves
#                (steps that fail leave the screen as <picture>-failed.png)
#   E2E_NEEDS    more files of bin/ the walk needs ("DLL/Vellamor.so")
#   E2E_TOOLS    more commands it needs (skipped without them)
#   E2E_BEFORE   commands run on the screen before the program starts (under
#                Wayland with the walk's session bus); what they start in the
#                background they add to $STARTED, ended with the walk
#   E2E_AFTER    commands run after the walk while the server still runs
#   E2E_EXPECT   a pattern the server's requests must match
#   E2E_CHECK    commands run at the end with the server's log ($WORK/server.log)
#   E2E_SERVER_LOG  set: the server's log is kept as <build dir>/screenshots/<this name>
#   E2E_FAILED   what a failed walk says
#   E2E_SERVER_ARGS  more arguments for the fake server(s) ("--version 700")
#   E2E_SERVER2_ARGS more arguments for the second server alone ("--delay readGridXml=8000")
#   E2E_SCREEN   the virtual screen (default 1100x820x24)
#   E2E_ENV      more of the program's environment ("QT_FONT_DPI=144")
#   E2E_WM       a window manager's command, started on the screen before the
#                program once it manages the screen (the screen has none otherwise)
#   E2E_WAYLAND  set: the program runs as a Wayland client of weston, nested on
#                the virtual screen (tests/support/weston-walk.ini), with a
#                session bus of its own ($DBUS_SESSION_BUS_ADDRESS, nothing on it
#                but what the steps start); the window waits read the
#                compositor's protocol log (tests/support/wayland-windows.py,
#                also as wl windows|popups|focus|owner TITLE in the steps), and
#                the program is ended by SIGTERM (no window manager's Alt+F4)
#   E2E_SECOND_SERVER  set: a second fake server with a store of its own
#                (E2E_SECOND_SEED, else the same seed) and its own stored
#                connection, the list's second; the steps see its port as
#                $PORT2, and its log is $WORK/server2.log once it stopped
#                (before E2E_CHECK; kept as E2E_SERVER2_LOG when that is set)
# Exit code 77 (skipped) without Xvfb, xdotool or import (and under Wayland
# without weston, dbus-daemon, python3 or Qt's Wayland plug-in).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
BUILD="$(cd "${1:?build dir}" && pwd)"
WAYLAND_TOOLS=""
[ -z "${E2E_WAYLAND:-}" ] || WAYLAND_TOOLS="weston dbus-daemon python3"
for tool in Xvfb import identify xdotool xprop iconv $WAYLAND_TOOLS ${E2E_TOOLS:-}; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done
if [ -n "${E2E_WAYLAND:-}" ] && ! compgen -G "/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so" >/dev/null; then
  echo "Qt's Wayland plug-in (qt6-wayland) is not installed: skipped"
  exit 77
fi
BIN="$BUILD/bin"
for f in QUOR quor-testserver DLL/Main.so DLL/communicator.so DLL/Tree.so DLL/Grid.so ${E2E_NEEDS:-}; do
  [ -e "$BIN/$f" ] || { echo "not built: $BIN/$f" >&2; exit 1; }
done
OUT="$BUILD/screenshots"
mkdir -p "$OUT"
SHOT="$OUT/${E2E_PICTURE:-login-window.png}"
PICK="${E2E_PICK:-70 113}"
LINKED="${E2E_LINK+yes}"
SETTLE="${E2E_SETTLE:-$([ -n "$LINKED" ] && echo 3 || echo 1)}"
rm -f "$SHOT" "${SHOT%.png}-failed.png"

WORK="$(mktemp -d)"
SERVER_PID=""
SERVER2_PID=""
BUS_PID=""
cleanup() {
  [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null || true
  [ -n "$SERVER2_PID" ] && kill "$SERVER2_PID" 2>/dev/null || true
  [ -n "$BUS_PID" ] && kill "$BUS_PID" 2>/dev/null || true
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
# The arguments as a shell would read them: a quoted one keeps its spaces.
eval "server_args=(${E2E_SERVER_ARGS:-})"
"$BIN/quor-testserver" --port 0 --seed "$ROOT/testserver/seed.xml" --log "$WORK/server.log" "${server_args[@]}" \
  >"$WORK/server.out" 2>&1 &
SERVER_PID=$!
# The port a server's output names, once it listens.
port_of() {
  local port=""
  for _ in $(seq 1 100); do
    port="$(sed -n 's|^listening on http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$1")"
    [ -n "$port" ] && break
    sleep 0.1
  done
  echo "$port"
}
PORT="$(port_of "$WORK/server.out")"
[ -n "$PORT" ] || { cat "$WORK/server.out" >&2; echo "the server did not start" >&2; exit 1; }
PORT2=""
if [ -n "${E2E_SECOND_SERVER:-}" ]; then
  : >"$WORK/server2.out"
  eval "server2_args=(${E2E_SERVER2_ARGS:-})"
  "$BIN/quor-testserver" --port 0 --seed "${E2E_SECOND_SEED:-$ROOT/testserver/seed.xml}" --log "$WORK/server2.log" \
    "${server_args[@]}" "${server2_args[@]}" >"$WORK/server2.out" 2>&1 &
  SERVER2_PID=$!
  PORT2="$(port_of "$WORK/server2.out")"
  [ -n "$PORT2" ] || { cat "$WORK/server2.out" >&2; echo "the second server did not start" >&2; exit 1; }
fi
bash "$ROOT/scripts/demo-seed.sh" "$PORT" admin "$PROGRAM/QUOR.data" $PORT2

# Under Wayland a session bus of the walk's own: nothing answers on it but
# what the steps start (a stand-in notification service, or none).
BUS_ADDRESS=""
if [ -n "${E2E_WAYLAND:-}" ]; then
  : >"$WORK/bus.out"
  dbus-daemon --config-file="$ROOT/tests/support/session-bus.conf" --nofork --print-address=1 >"$WORK/bus.out" 2>&1 &
  BUS_PID=$!
  for _ in $(seq 1 100); do
    BUS_ADDRESS="$(head -1 "$WORK/bus.out")"
    [ -n "$BUS_ADDRESS" ] && break
    sleep 0.1
  done
  [ -n "$BUS_ADDRESS" ] || { cat "$WORK/bus.out" >&2; echo "the session bus did not start" >&2; exit 1; }
fi

HOME_DIR="$WORK/home"
mkdir -p "$HOME_DIR/tmp" "$HOME_DIR/runtime" "$HOME_DIR/config/QUOR Solutions"
chmod 700 "$HOME_DIR" "$HOME_DIR/tmp" "$HOME_DIR/runtime" "$HOME_DIR/config"
printf '[locale]\nlanguage=en\n' >"$HOME_DIR/config/QUOR Solutions/QUOR.conf"

cat >"$WORK/run.sh" <<'INNER'
set -u
WAYLAND="${WAYLAND:-}"
STARTED=""
trap 'kill $STARTED 2>/dev/null' EXIT
# Each wait that ends says so on stderr with the seconds since the start: when
# a loaded machine makes a walk run out of its time, its output shows the step
# that took it.
trace() { echo "walk +${SECONDS}s: $*" >&2; }
# wait_log ACTION: waits for the server's line of that request, not for a time.
. "$ROOT/tests/support/wait-log.sh"
# Under Wayland the compositor's view of the program's windows, from its
# protocol log: wl windows|popups|focus|owner TITLE.
wl() { python3 "$ROOT/tests/support/wayland-windows.py" "$WORK/weston.log" "$WORK/weston.state" "$@"; }
# Whether a window of that name (a pattern, as xdotool takes it) is shown.
window_shown() {
  if [ -n "$WAYLAND" ]; then wl windows | cut -f2- | grep -Eqx -- "$1"
  else xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; fi
}
# The name of the window that holds the keyboard.
focused_window() {
  if [ -n "$WAYLAND" ]; then wl focus | cut -f2-
  else xdotool getwindowfocus getwindowname 2>/dev/null; fi
}
# Waits until a window with that exact name is on the screen (or gone); a
# minute by the clock, as long as wait_log, since a loaded machine is slow,
# not wrong (counted in looks, the minute grew with the load). A
# window made and named but not yet mapped is not shown: it takes no focus.
wait_window() {
  local deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if window_shown "$1"; then [ "$2" = shown ] && trace "\"$1\" shown" && return 0
    else [ "$2" = gone ] && trace "\"$1\" gone" && return 0; fi
    kill -0 "$pid" 2>/dev/null || { echo "wait_window: the program ended before \"$1\" was $2" >&2; return 1; }
    sleep 0.1
  done
  echo "wait_window: \"$1\" was not $2 within 60s" >&2
  return 1
}
# Waits until the window with that exact name holds the keyboard focus: a key
# pressed while the window is shown but not yet focused goes nowhere, and a
# loaded machine can be seconds between the two.
wait_focus() {
  local deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    [ "$(focused_window)" = "$1" ] && trace "\"$1\" has the focus" && return 0
    kill -0 "$pid" 2>/dev/null || { echo "wait_focus: the program ended before \"$1\" had the focus" >&2; return 1; }
    sleep 0.1
  done
  echo "wait_focus: \"$1\" did not get the focus within 60s" >&2
  return 1
}
# Waits until the command succeeds: the state the next step needs (a pixel, a
# file, a window), not a time; a minute, as long as wait_log. WHAT says what was
# awaited when it does not come.
wait_until() {
  local what="$1" deadline=$((SECONDS + 60))
  shift
  while ! "$@" 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || { echo "wait_until: the program ended before $what" >&2; return 1; }
    [ "$SECONDS" -lt "$deadline" ] || { echo "wait_until: $what did not come within 60s" >&2; return 1; }
    sleep 0.1
  done
  trace "$what"
}
# The colour of the screen at X Y ("#FFFFFF").
pixel() {
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | grep -o "#[0-9A-F]\{6\}" | head -1
}
colour_is() { [ "$(pixel "$1" "$2")" = "$3" ]; }
# True when the screen's area W x H at X Y shows more than one colour:
# something (a row's text, a field, an icon) is drawn where it was blank.
drawn() {
  local colours
  colours="$(import -window root -crop "$3x$4+$1+$2" +repage png:- 2>/dev/null | identify -format %k - 2>/dev/null)"
  [ "${colours:-0}" -gt 1 ]
}
# The program's windows now on the screen, its menus and pop-ups among them.
shown_windows() {
  if [ -n "$WAYLAND" ]; then { wl windows; wl popups; } | cut -f1 | sort
  else xdotool search --onlyvisible --pid "$pid" 2>/dev/null | sort; fi
}
# True when a window not among BEFORE is shown; a tool tip, which the pointer
# resting on a control brings in its own time, does not count (under Wayland
# the pointer rests outside the program's windows).
new_window() {
  local id
  for id in $(comm -13 <(printf '%s\n' "$1") <(shown_windows)); do
    [ -n "$WAYLAND" ] && return 0
    xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_TOOLTIP || return 0
  done
  return 1
}
# Runs the command (a click, a key, a pointer moved onto a submenu) and waits
# until it opened a window of the program: the keys and clicks that follow go
# to the menu or pop-up, not to the window beneath it, however long it takes.
opens() {
  local before
  before="$(shown_windows)"
  "$@" || return 1
  OPENED_FROM="$before"
  wait_until "a window opened by \"$*\"" new_window "$before"
}
# Runs the command (a key or click that ends the menu or pop-up opens brought)
# and waits until that window is gone: a click that follows reaches the window
# beneath, not a pop-up on its way out, which would take the click to close.
shuts() {
  "$@" || return 1
  wait_until "the pop-up closed by \"$*\"" no_new_window "$OPENED_FROM"
}
no_new_window() { ! new_window "$1"; }
# Runs the command (a click, a key) and waits until a window of the program it
# opened holds the keyboard: a dialog, which the keys typed next reach. That
# window is OPENED, for closed.
dialog() {
  local before
  before="$(shown_windows)"
  "$@" || return 1
  wait_until "a dialog opened by \"$*\" with the keyboard" focus_in_new "$before"
}
focus_in_new() {
  local focus
  if [ -n "$WAYLAND" ]; then focus="$(wl focus | cut -f1)"; else focus="$(xdotool getwindowfocus 2>/dev/null)"; fi
  [ -n "$focus" ] && comm -13 <(printf '%s\n' "$1") <(shown_windows) | grep -qx "$focus" && OPENED="$focus"
}
# Waits until the window dialog opened last is gone from the screen.
closed() { wait_until "the dialog closed" not_shown "$OPENED"; }
not_shown() { ! shown_windows | grep -qx "$1"; }
# A fingerprint of what the screen's area W x H at X Y shows.
area() { import -window root -crop "$3x$4+$1+$2" +repage rgb:- 2>/dev/null | md5sum; }
# Runs the command and waits until the screen's area W x H at X Y shows
# something else: a list filled, a picture redrawn.
changes() {
  local x="$1" y="$2" w="$3" h="$4" before
  shift 4
  before="$(area "$x" "$y" "$w" "$h")"
  "$@" || return 1
  wait_until "the area ${w}x$h+$x+$y changed by \"$*\"" changed_from "$before" "$x" "$y" "$w" "$h"
}
changed_from() { [ "$(area "$2" "$3" "$4" "$5")" != "$1" ]; }
# Logs in at the dialog already on the screen; false when it never goes.
log_in() {
  wait_focus "Log in to the server" || return 1
  sleep 0.3
  xdotool key Tab
  xdotool type --delay 20 admin
  xdotool key Return
  wait_window "Log in to the server" gone
}
# The steps, then the photograph unless the steps took it.
walk() {
  eval "$STEPS" || {
    import -window root "${SHOT%.png}-failed.png"
    echo "the screen when the walk stopped: ${SHOT%.png}-failed.png" >&2
    # Which window held the keyboard tells a focus the window manager never
    # handed back from one that went to the wrong window.
    echo "the window holding the keyboard then: \"$(focused_window)\"" >&2
    return 1
  }
  [ -n "$OWN_SHOT" ] || import -window root "$SHOT"
}
status=1
if [ -n "$WAYLAND" ]; then
  # weston on the virtual screen, as large as the screen; the pointer rests
  # on its background's top edge, where it brings up no tool tip, and the
  # keyboard goes into its window.
  read -r screen_w screen_h < <(xdotool getdisplaygeometry)
  weston --backend=x11-backend.so --socket="$WAYLAND_DISPLAY" --width="$screen_w" --height="$screen_h" \
    --use-pixman --config="$ROOT/tests/support/weston-walk.ini" --log="$WORK/weston.log" -l log,proto \
    >"$WORK/weston.out" 2>&1 &
  compositor=$!
  for _ in $(seq 1 600); do
    [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] && grep -q "launching.*weston-desktop-shell" "$WORK/weston.log" 2>/dev/null && break
    kill -0 "$compositor" 2>/dev/null || break
    sleep 0.1
  done
  [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] ||
    { echo "weston did not start: $(cat "$WORK/weston.out" "$WORK/weston.log" 2>/dev/null)" >&2; exit 1; }
  xdotool mousemove $((screen_w / 2)) 0
fi
if [ -n "$WM" ]; then
  $WM >"$WORK/wm.out" 2>&1 &
  wm=$!
  # The program's windows are framed and placed only once the manager runs.
  for _ in $(seq 1 600); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    kill -0 "$wm" 2>/dev/null || break
    sleep 0.1
  done
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" ||
    { echo "the window manager did not start: $(cat "$WORK/wm.out")" >&2; exit 1; }
fi
# Until the program runs, the waits look at this script.
pid=$$
eval "$BEFORE" || { echo "the walk's preparations failed" >&2; exit 1; }
if [ -n "$LINK" ]; then
  # The link names the stored connection: no list, the login dialog at once.
  "$PROGRAM/QUOR" "$LINK" >"$WORK/quor.out" 2>&1 &
  pid=$!
  # A link to a document opens it in the editor: the server hands out its
  # form, then the editor is built and painted.
  if wait_window "Log in to the server" shown && log_in &&
    { [[ "$LINK" != *id=* ]] || wait_log readContentTemplateExt; }; then
    sleep "$SETTLE"
    log_mark
    walk && status=0
  fi
else
  "$PROGRAM/QUOR" >"$WORK/quor.out" 2>&1 &
  pid=$!
  if wait_window "Select connection" shown && wait_focus "Select connection"; then
    xdotool key Return
    # The window reads the tree's folders, then builds and paints.
    # The window reads the tree, then the users, and is ready once both came.
    if wait_window "Log in to the server" shown && log_in && wait_log readTreeXml readUserList; then
      log_mark
      # Open the top folder of the tree, as a person would, once it is drawn,
      # and pick a folder once its row is drawn: its row is then the chosen
      # one (the selection's blue at the row's start), and the request the
      # pick leads to (E2E_PICKED) is heard.
      read -r pick_x pick_y <<<"$PICK"
      if wait_until "the tree's top folder drawn" drawn 30 84 60 12; then
        sleep 0.3
        xdotool mousemove 9 90 click 1
        if wait_until "the folder at $PICK drawn" drawn $((pick_x - 15)) $((pick_y - 5)) 30 10; then
          sleep 0.3
          xdotool mousemove $PICK click 1
          if wait_until "the folder at $PICK chosen" colour_is 3 "$pick_y" "#308CC6" &&
            { [ -z "$PICKED" ] || wait_log "$PICKED"; }; then
            sleep "$SETTLE"
            walk && status=0
          fi
        fi
      fi
    fi
  fi
fi
# The window manager's Alt+F4; a Wayland compositor leaves the end to the
# program: SIGTERM, on which it ends in its own order.
if [ -n "$WAYLAND" ]; then kill -TERM "$pid" 2>/dev/null || true; else xdotool key alt+F4; fi
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
[ -z "$WAYLAND" ] || { kill "$compositor" 2>/dev/null; wait "$compositor" 2>/dev/null; }
exit $status
INNER

# A sanitizer build of the program: the page engine frees some of its objects
# through a base of another size, which is its own affair.
PLATFORM=(QT_QPA_PLATFORM=xcb)
[ -z "${E2E_WAYLAND:-}" ] || PLATFORM=(QT_QPA_PLATFORM=wayland WAYLAND=1 WAYLAND_DISPLAY=quor-walk
  DBUS_SESSION_BUS_ADDRESS="$BUS_ADDRESS")
if ! env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u WAYLAND -u DBUS_SESSION_BUS_ADDRESS \
  "${PLATFORM[@]}" HOME="$HOME_DIR" TMPDIR="$HOME_DIR/tmp" XDG_RUNTIME_DIR="$HOME_DIR/runtime" \
  XDG_CONFIG_HOME="$HOME_DIR/config" PROGRAM="$PROGRAM" WORK="$WORK" SHOT="$SHOT" PICK="$PICK" SETTLE="$SETTLE" \
  STEPS="${E2E_STEPS:-true}" BEFORE="${E2E_BEFORE:-true}" OUT="$OUT" OWN_SHOT="${E2E_OWN_SHOT:-}" PORT="$PORT" PORT2="$PORT2" QTWEBENGINE_DISABLE_SANDBOX=1 \
  WM="${E2E_WM:-}" ROOT="$ROOT" PICKED="${E2E_PICKED:-}" SERVER_LOG="$WORK/server.log" SERVER_PID="$SERVER_PID" \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}new_delete_type_mismatch=0" \
  LINK="${LINKED:+quor://admin@127.0.0.1:$PORT/${E2E_LINK:-}}" \
  ${E2E_ENV:-} bash "$ROOT/tests/support/xscreen.sh" "${E2E_SCREEN:-1100x820x24}" bash "$WORK/run.sh"; then
  echo "${E2E_FAILED:-the login did not reach the window}" >&2
  cat "$WORK/quor.out" >&2 || true
  # What the server heard, keep-alives included, tells a slow request from a missing one.
  [ -z "${E2E_SERVER_LOG:-}" ] || cp "$WORK/server.log" "$OUT/${E2E_SERVER_LOG%.log}-failed.log" || true
  exit 1
fi

if [ -n "${E2E_AFTER:-}" ]; then
  eval "$E2E_AFTER" || exit 1
fi

kill -TERM "$SERVER_PID"
wait "$SERVER_PID" || true
SERVER_PID=""
[ -z "${E2E_SERVER_LOG:-}" ] || cp "$WORK/server.log" "$OUT/$E2E_SERVER_LOG"
if [ -n "$SERVER2_PID" ]; then
  kill -TERM "$SERVER2_PID"
  wait "$SERVER2_PID" || true
  SERVER2_PID=""
  [ -z "${E2E_SERVER2_LOG:-}" ] || cp "$WORK/server2.log" "$OUT/$E2E_SERVER2_LOG"
fi
actions="$(grep -v '^GET ' "$WORK/server.log" | grep -v '^keepAlive$' | tr '\n' ' ')"
echo "server heard: $actions"
EXPECT="${E2E_EXPECT:-challenge login readUser getMessages *logout*}"
case "$actions" in
  $EXPECT) ;;
  *) echo "unexpected requests: $actions" >&2; exit 1 ;;
esac
if [ -n "${E2E_CHECK:-}" ]; then
  eval "$E2E_CHECK" || exit 1
fi
test -s "$SHOT"
echo "$SHOT"
