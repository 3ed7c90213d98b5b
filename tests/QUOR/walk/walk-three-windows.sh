#!/usr/bin/env bash
# Three connection windows under a window manager (openbox, started on the
# virtual screen before the program), as a person works with them: logged in
# to the first server from a link, a second window on the same server and a
# third on a second server through System → New connection; both servers are
# older than 105, so the properties of several documents are one dialog. In
# the third window News is listed, two rows are chosen and their properties
# confirmed (the list reloads), then the status of "News 06" is changed from
# its context menu. After each dialog the third window must still be the one in
# front (its tab drawn as the current one), and only the second server may
# have heard the script and the status change.
#   tests/QUOR/walk/walk-three-windows.sh <build dir>
#   pictures: <build dir>/screenshots/walk-three-windows-<n>-<step>.png
# The login and the checks are tests/Main/frame/login-e2e.sh's.
set -euo pipefail
BUILD="$(cd "${1:?build dir}" && pwd)"
export E2E_LINK= E2E_PICTURE=walk-three-windows-4-status.png E2E_SETTLE=2 E2E_OWN_SHOT=1 E2E_WM=openbox
export E2E_SECOND_SERVER=1 E2E_SERVER_ARGS="--version 104" E2E_TOOLS="openbox convert"
export E2E_SERVER_LOG=walk-three-windows-server.log E2E_SERVER2_LOG=walk-three-windows-server2.log
rm -f "$BUILD"/screenshots/walk-three-windows-*.png
# The 1100x820 screen with openbox: the frame's client area from 38 33, its
# menu "System" at 86 41; the tab strip at y 100 (tabs 195 pixels wide from
# x 40); the tree's top folder at 47 123 and News at 119 159; News' rows from
# y 186 every 18 pixels. The connection list, a dialog of the main window that
# openbox centres over it, shows its two rows at y 293 and 306, sorted by their
# names ("127.0.0.1:<port> - admin").
export E2E_STEPS='
  shot() { sleep "$2"; import -window root "$OUT/walk-three-windows-$1.png"; }
  # The grey of the tab strip at x: the current tab is the light one.
  grey() { import -window root -crop 1x1+"$1"+100 -depth 8 txt:- | sed -n "s/.*(\([0-9]*\),.*/\1/p" | tail -1; }
  third_in_front() {
    local first second third
    first=$(grey 220) && second=$(grey 420) && third=$(grey 620) &&
      [ "$third" -gt "$first" ] && [ "$third" -gt "$second" ] || { echo "not in front: $first $second $third" >&2; return 1; }
  }
  connect() {
    xdotool mousemove 86 41 click 1 && sleep 0.8 && xdotool key Down Return && wait_window "Select connection" shown &&
      sleep 1 && xdotool mousemove 480 "$1" click 1 && sleep 0.3 && xdotool key Return &&
      wait_window "Log in to the server" shown && log_in && sleep 2
  }
  first_row=293 && second_row=306 &&
  { [[ "127.0.0.1:$PORT2 - admin" > "127.0.0.1:$PORT - admin" ]] || { first_row=306; second_row=293; }; } &&
  connect "$first_row" && connect "$second_row" && third_in_front && shot 0-three-windows 0 &&
  xdotool mousemove 47 123 click 1 && sleep 0.5 && xdotool mousemove 119 159 click 1 && sleep 2 &&
  xdotool mousemove 320 186 click 1 && sleep 0.3 && xdotool mousemove 320 204 keydown ctrl click 1 keyup ctrl &&
  sleep 0.3 && xdotool key F2 && wait_window "Properties" shown && shot 1-properties-several 1 &&
  xdotool key Return && wait_window "Properties" gone && sleep 2 && third_in_front && shot 2-after-properties 0 &&
  xdotool mousemove 500 276 click 3 && sleep 1 && xdotool mousemove 571 466 click 1 &&
  wait_window "Change status" shown && sleep 1 && opens xdotool mousemove 548 381 click 1 &&
  shuts xdotool key Down Down Return && shot 3-status-chosen 0 && xdotool mousemove 590 436 click 1 &&
  wait_window "Change status" gone &&
  sleep 2 && third_in_front && shot 4-status 0'
# Each server: the link's login, or the window's, and its logout; the
# documents' script and status change reached the second server only.
export E2E_EXPECT='challenge login readUser getMessages *logout*'
export E2E_CHECK='
  grep -q "^quorscript$" "$WORK/server2.log" && grep -q "^setDocumentStatus$" "$WORK/server2.log" &&
  ! grep -q "^setDocumentStatus$" "$WORK/server.log" &&
  [ "$(grep -c "^quorscript$" "$WORK/server.log")" = "$(grep -c "^readTreeXml$" "$WORK/server.log")" ]'
export E2E_FAILED="the third connection window did not stay in front after its dialogs"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
exec bash "$HERE/../../Main/frame/login-e2e.sh" "$@"
