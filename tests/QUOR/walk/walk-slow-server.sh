#!/usr/bin/env bash
# Three connection windows under a window manager (openbox), the third on a
# server slow over a folder's list (every "readGridXml" answered 10 s late):
# logged in to the first server from a link (News listed there), a second
# window on it and a third on the slow server (System → New connection). The
# third asks for News and waits, its wait shown in its own window; meanwhile
# the first window's tab is clicked and Down typed three times in its tree:
# the first server must hear its next folder's list before the slow one has
# answered. The pictures show the third window waiting, the first one at work,
# and the third with its list.
#   tests/QUOR/walk/walk-slow-server.sh <build dir>
#   pictures: <build dir>/screenshots/walk-slow-server-<n>-<step>.png
# The login and the checks are tests/Main/frame/login-e2e.sh's.
set -euo pipefail
BUILD="$(cd "${1:?build dir}" && pwd)"
export E2E_LINK= E2E_PICTURE=walk-slow-server-3-third-listed.png E2E_SETTLE=2 E2E_OWN_SHOT=1 E2E_WM=openbox
export E2E_SECOND_SERVER=1 E2E_SERVER2_ARGS="--delay readGridXml=10000" E2E_TOOLS="openbox convert bc"
export E2E_SERVER_LOG=walk-slow-server-server.log E2E_SERVER2_LOG=walk-slow-server-server2.log
rm -f "$BUILD"/screenshots/walk-slow-server-*.png
# The 1100x820 screen with openbox: the frame's menu "System" at 86 41; the
# tab strip at y 100 (tabs 195 pixels wide from x 40, a tab's name drawn from
# 20 pixels in); the tree's top folder at 47 123 and News at 119 159; a listed
# News' first row's green mark at 356 186, a connection window's wait (its
# words drawn at 480 422, where the list's page row is blank). The connection
# list, a dialog of the main window that openbox centres over it, shows its two
# rows at y 293 and 306, sorted by their names ("127.0.0.1:<port> - admin").
# Each step waits for what it needs drawn, open or heard. The slow server's
# ten seconds run from its hearing the third window's request: the first
# server must hear its list within them.
export E2E_STEPS='
  shot() { sleep "$2"; import -window root "$OUT/walk-slow-server-$1.png"; }
  count() { grep -cx "$2" "$1" 2>/dev/null || true; }
  more() { [ "$(count "$1" "$2")" -gt "$3" ]; }
  tab_drawn() { drawn $((60 + 195 * ($1 - 1))) 93 140 10; }
  connect() {
    local trees
    trees="$(count "$3" readTreeXml)"
    opens xdotool mousemove 86 41 click 1 && xdotool key Down Return && wait_window "Select connection" shown &&
      wait_focus "Select connection" && wait_until "the connection list drawn" drawn 400 $(($1 - 5)) 160 10 &&
      xdotool mousemove 480 "$1" click 1 && sleep 0.3 && xdotool key Return &&
      wait_window "Log in to the server" shown && log_in &&
      wait_until "the tree of window $2 read" more "$3" readTreeXml "$trees" &&
      wait_until "window $2 shown" tab_drawn "$2" && wait_until "its tree drawn" drawn 60 117 60 12
  }
  news() {
    wait_until "the tree drawn" drawn 60 117 60 12 && xdotool mousemove 47 123 click 1 &&
      wait_until "News drawn in the tree" drawn 100 153 40 12 && xdotool mousemove 119 159 click 1
  }
  listed() { wait_until "News listed" colour_is 356 186 "#3CA050"; }
  first_row=293 && second_row=306 &&
  { [[ "127.0.0.1:$PORT2 - admin" > "127.0.0.1:$PORT - admin" ]] || { first_row=306; second_row=293; }; } &&
  news && wait_log readGridXml && listed &&
  connect "$first_row" 2 "$SERVER_LOG" && connect "$second_row" 3 "$WORK/server2.log" && shot 0-three-windows 0.5 &&
  lists="$(count "$WORK/server2.log" readGridXml)" &&
  news && wait_until "the slow server asked for News" more "$WORK/server2.log" readGridXml "$lists" &&
  asked=$(date +%s.%N) && wait_until "the third window'\''s wait shown" drawn 480 422 140 12 && shot 1-third-waits 0.5 &&
  log_mark && xdotool mousemove 137 100 click 1 && sleep 0.5 && xdotool key Down && sleep 0.2 && xdotool key Down &&
  sleep 0.2 && xdotool key Down && wait_log readGridXml && heard=$(date +%s.%N) && shot 2-first-answers 0.5 &&
  { [ "$(echo "$heard - $asked < 10" | bc)" = 1 ] || { echo "the first server heard its list only after the slow one" >&2; false; }; } &&
  xdotool mousemove 527 100 click 1 && listed && shot 3-third-listed 0.5'
# Each server: the link's login, or the window's, and its logout; the first
# listed two folders at least, the slow one News.
export E2E_EXPECT='challenge login readUser getMessages *logout*'
export E2E_CHECK='
  grep -q "^readGridXml$" "$WORK/server2.log" && [ "$(grep -c "^readGridXml$" "$WORK/server.log")" -ge 2 ]'
export E2E_FAILED="the first window did not take its keys while the third waited for its slow server"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
exec bash "$HERE/../../Main/frame/login-e2e.sh" "$@"
