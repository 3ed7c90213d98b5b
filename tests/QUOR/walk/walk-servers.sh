#!/usr/bin/env bash
# Documents copied on one server and pasted on another, in the real program:
# two fake servers, each with the demo data of its own and a stored
# connection, both older than 105 (where the properties of several selected
# documents are one dialog for all of them). Logged in to the first, News
# listed, "Welcome" and "News 02" are selected and their properties opened
# together (closed again), then copied through the Document menu; the System
# menu's new connection logs in to the second server in a second connection
# window, which lists its Comments; the Document menu's paste there reads the
# documents on the first server, whose login it asks for, and creates them in
# Comments. The second server must then hold them.
#   tests/QUOR/walk/walk-servers.sh <build dir>
#   pictures: <build dir>/screenshots/walk-servers-<n>-<step>.png
# The login and the checks are tests/Main/frame/login-e2e.sh's.
set -euo pipefail
BUILD="$(cd "${1:?build dir}" && pwd)"
export E2E_PICTURE=walk-servers-6-pasted.png E2E_PICK="80 126" E2E_SETTLE=2 E2E_OWN_SHOT=1
export E2E_SECOND_SERVER=1 E2E_SERVER_ARGS="--version 104" E2E_TOOLS="curl python3"
export E2E_SERVER_LOG=walk-servers-server.log E2E_SERVER2_LOG=walk-servers-server2.log
rm -f "$BUILD"/screenshots/walk-servers-*.png
# The 1100x820 screen: the tree at the left (its top folder's arrow at 9 90,
# News 126, Comments 198), News' rows from y 153 every 18 pixels; the
# connection list, a dialog of the main window, opens over the middle of it
# with its rows at y 240 and 258, sorted by their names ("127.0.0.1:<port> -
# admin"), so the second server's row depends on which of the two free ports
# sorts first.
# The screen has no window manager: the keys go to the window clicked last.
export E2E_STEPS='
  shot() { sleep "$2"; import -window root "$OUT/walk-servers-$1.png"; }
  # The Document menu'"'"'s item at y (Copy 124, Paste 146) for the focused list.
  document_item() { xdotool mousemove 116 8 click 1 && sleep 0.8 && xdotool mousemove 130 "$1" click 1; }
  # Paste on the list until the paste asks for the first server'"'"'s login: a
  # click on the list while the window is still taking the focus is lost.
  paste() {
    for _ in 1 2 3; do
      xdotool mousemove 600 300 click 1 && sleep 1 && document_item 146
      for _ in $(seq 1 50); do
        xdotool search --name "^Log in to the server\$" >/dev/null 2>&1 && return 0
        sleep 0.1
      done
    done
    return 1
  }
  xdotool mousemove 280 153 click 1 && sleep 0.3 && xdotool mousemove 280 171 keydown ctrl click 1 keyup ctrl &&
  sleep 0.3 && xdotool key F2 && shot 1-properties-several 2 && xdotool key Escape && sleep 0.5 &&
  xdotool mousemove 280 171 click 1 && sleep 0.3 && xdotool mousemove 280 153 keydown ctrl click 1 keyup ctrl &&
  sleep 0.3 && document_item 124 && shot 2-copied 0.5 &&
  xdotool mousemove 38 8 click 1 && sleep 0.8 && xdotool key Down Return &&
  second_row=258 && { [[ "127.0.0.1:$PORT2 - admin" > "127.0.0.1:$PORT - admin" ]] || second_row=240; } &&
  wait_window "Select connection" shown && sleep 1 && xdotool mousemove 472 "$second_row" click 1 &&
  shot 3-second-connection 0.5 && xdotool key Return &&
  wait_window "Log in to the server" shown && log_in && sleep 3 &&
  xdotool mousemove 9 90 click 1 && sleep 0.5 && xdotool mousemove 97 198 click 1 && sleep 2 &&
  shot 4-second-window 0 && paste && shot 5-paste-login 0.5 && log_in && shot 6-pasted 3 &&
  xdotool mousemove 600 300 click 1 && sleep 0.5'
# A request to the second server while it runs: the reply's text, unpacked.
export E2E_AFTER='
  ask() { python3 "'"$(dirname "${BASH_SOURCE[0]}")"'/server-ask.py" "$PORT2" admin admin "$1" "id=$2"; }
  comments="$(ask readGridXml 70)" &&
  grep -q "<_name>Welcome</_name>" <<<"$comments" && grep -q "<_name>News 02</_name>" <<<"$comments" ||
    { echo "the second server does not hold the pasted documents: $comments" >&2; false; }'
# The first server: its window, then the paste's own session reading the two
# documents; the second: its window, which creates them.
export E2E_EXPECT='*getCodepages*challenge login readDocument readDocument logout*logout*'
export E2E_CHECK='
  heard="$(grep -v "^GET " "$WORK/server2.log" | grep -v "^keepAlive$" | tr "\n" " ")"
  echo "second server heard: $heard"
  case "$heard" in
    challenge\ login\ *createDocument\ createDocument\ *logout*) ;;
    *) echo "the second server did not get the two documents" >&2; false ;;
  esac'
export E2E_FAILED="the documents were not copied from one server to the other"
exec bash "$(dirname "${BASH_SOURCE[0]}")/../../Main/frame/login-e2e.sh" "$BUILD"
