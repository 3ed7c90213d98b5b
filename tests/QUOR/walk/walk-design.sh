#!/usr/bin/env bash
# Design mode walked in the real program as a person takes it, under a
# virtual X screen against the fake server's demo data: log in, list News,
# select "Welcome" and open its content template for design (Ctrl+Enter),
# add a tab "Extra" from the tab strip's menu, place a new text field from the
# palette on it, narrow it and drag it to another place, change its caption
# and default text in its properties dialog, give it a change script, and
# save and close the template (Ctrl+Enter), then open it again and look at
# the new tab (Escape leaves it unchanged). Each step is photographed
# (<build dir>/screenshots/walk-design-<n>-<step>.png); the server's requests
# must come in order, and the template the server stored must hold the new
# field at its new place with its properties, its script and its tab.
#   tests/QUOR/walk/walk-design.sh <build dir>
# The login itself is tests/Main/frame/login-e2e.sh's.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="$(cd "${1:?build dir}" && pwd)"
rm -f "$BUILD"/screenshots/walk-design-*.png
export E2E_PICTURE=walk-design-8-saved.png E2E_PICK="80 126" E2E_SETTLE=2 E2E_OWN_SHOT=1
export E2E_NEEDS=DLL/Vellamor.so E2E_TOOLS="curl python3" E2E_SERVER_LOG=walk-design-server.log
# Coordinates are those of the 1100x820 screen: News' first row at the top
# right (its green mark at 318 153); in the editor the tab strip at the top,
# the palette down the left edge (the text field first, drawn at 8 172 where
# the list's tree is blank), the new field across the top of its tab. Each
# step waits for what it needs: the list or the designer drawn, a menu or a
# dialog open with the keyboard, a request in the server's log.
export E2E_STEPS='
  shot() { sleep "$2"; import -window root "$OUT/walk-design-$1.png"; } &&
  drag() { xdotool mousemove "$1" "$2" && sleep 0.3 && xdotool mousedown 1 && sleep 0.2 &&
           for s in 1 2 3 4 5; do xdotool mousemove $(( $1 + ($3 - $1) * s / 5 )) $(( $2 + ($4 - $2) * s / 5 )); sleep 0.1; done &&
           sleep 0.2 && xdotool mouseup 1 && sleep 0.5; } &&
  menu() { opens xdotool mousemove "$1" "$2" click 3 && xdotool key $3 Return && wait_window "$4" shown && wait_focus "$4"; } &&
  listed() { wait_until "News listed" colour_is 318 153 "#3CA050"; } &&
  designer() { wait_until "the designer drawn" drawn 8 172 20 12; } &&
  listed && xdotool mousemove 280 153 click 1 && sleep 0.7 && xdotool key ctrl+Return && wait_log readContentTemplate &&
  designer && shot 1-design 1 &&
  menu 98 124 Down Tab && xdotool type --delay 20 Extra && shot 2-tab-name 0.2 &&
  xdotool key Return && wait_window Tab gone &&
  xdotool mousemove 18 178 click 1 && wait_window "Field properties" shown && wait_focus "Field properties" &&
  xdotool type --delay 20 Subtitle && xdotool key Tab && xdotool type --delay 20 subtitle && shot 3-new-field 0.2 &&
  xdotool key Return && wait_window "Field properties" gone && shot 4-placed 0.5 &&
  drag 990 175 520 175 && drag 300 160 640 310 && shot 5-dragged 0.2 &&
  menu 600 305 Up "Field properties" && xdotool type --delay 20 "Lead line" && xdotool key Tab Tab Tab &&
  xdotool type --delay 20 "none yet" && xdotool key Tab && shot 6-properties 0.2 &&
  xdotool key Return && wait_window "Field properties" gone &&
  menu 600 305 "Up Up" "Field script" && xdotool type --delay 20 "<set lead=\"<#subtitle#>\">" && xdotool key Tab &&
  shot 7-script 0.2 && xdotool key Return && wait_window "Field script" gone &&
  xdotool key ctrl+Return && wait_log writeContentTemplate && wait_log unblock && listed && shot 8-saved 0.5 &&
  xdotool mousemove 280 153 click 1 && sleep 0.7 && xdotool key ctrl+Return && wait_log readContentTemplate &&
  designer && wait_until "the tab Extra drawn" drawn 155 118 35 12 &&
  xdotool mousemove 172 124 click 1 && shot 9-reopened 0.7 && xdotool key Escape && wait_log unblock'
# The content template of articles (21), read back over the wire while the
# server still runs.
export E2E_AFTER="
  python3 '$HERE/server-ask.py' \"\$PORT\" admin admin readContentTemplate id=21 >\"\$WORK/reply\" &&
  python3 '$HERE/design-stored.py' \"\$WORK/reply\""
# Read with its lock; read again without it (the save's check of the
# server's copy), written and unlocked at the close; read again and unlocked
# unchanged.
export E2E_EXPECT='challenge login readUser getMessages *readGridXml getTemplateData readContentTemplate readContentTemplate writeContentTemplate unblock getTemplateData readContentTemplate unblock *logout*'
export E2E_FAILED="design mode was not walked to its end"
exec bash "$HERE/../../Main/frame/login-e2e.sh" "$BUILD"
