#!/usr/bin/env bash
# The content editor walked with every kind of field, as a person fills in a
# form: the fake server's "Every control demo" (document 920 of Forms) opens
# from a "quor:" link. On its first tab the page field and the HTML field:
# a note typed into the page, text typed into the HTML field, a word of it
# made a link through the toolbar, a table and a media block inserted, a
# line copied and pasted. On the second tab: the title, a date from the
# calendar, a colour from the drop-down, the check box, a second size in the
# list, a tint from the colour dialog, the button's server script (its
# message box answered), a file attached, the author. On the third: a node
# of the tree chosen and a document added to the linked documents through
# its picker; the nested template, the rights and the grid are seen (they
# take no input here). Ctrl+Enter saves and closes. Each tab is photographed
# (<build dir>/screenshots/walk-editor-<n>-<step>.png), and the server's copy
# of the document must then hold what was typed, picked and ticked.
#   tests/QUOR/walk/walk-editor.sh <build dir>
# The login itself is tests/Main/frame/login-e2e.sh's.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export E2E_LINK=id=920 E2E_PICTURE=walk-editor-12-saved.png E2E_NEEDS=DLL/Vellamor.so E2E_OWN_SHOT=1
export E2E_TOOLS="curl bzip2 python3" E2E_SETTLE=2 E2E_SERVER_LOG=walk-editor-server.log
# Coordinates are those of the editor on the 1100x820 screen: the tabs under
# the window's tab row, each tab's fields as the demo form places them, the
# HTML field's toolbar above its page. The form is there once the window has
# its tab (its name drawn at 225 60, where the tab strip is blank before), the
# HTML field's page (white) fills its place and both pages show their text (the
# page field's note at 18 202, the HTML field's first line at 14 340): only
# then do they take the keys typed. Each step waits for what it needs: a
# dialog or the calendar open with the keyboard (dialog, opens), a dialog closed,
# the picker's tree and list drawn, the button's script heard by the server.
export E2E_STEPS='
  shot() { sleep "$2"; import -window root "$OUT/walk-editor-$1.png"; } &&
  click() { xdotool mousemove "$1" "$2" click 1; sleep "${3:-0.3}"; } &&
  white() { [ "$(import -window root -crop 1x1+"$1"+"$2" -depth 8 txt:- | grep -o "#[0-9A-F]\{6\}" | head -1)" = "#FFFFFF" ]; } &&
  wait_until "the editor'\''s tab drawn" drawn 225 60 140 10 && wait_until "the HTML field'\''s page drawn" white 500 600 &&
  wait_until "the page field'\''s note drawn" drawn 18 202 100 10 &&
  wait_until "the HTML field'\''s text drawn" drawn 14 340 150 10 && shot 1-page 1 &&
  click 243 207 && xdotool key ctrl+a && xdotool type --delay 20 "Kept by the walk" &&
  click 500 450 && xdotool key ctrl+End && xdotool type --delay 20 " Typed by the walk. Home" &&
  xdotool key ctrl+shift+Left && dialog click 279 300 0 && wait_window "Link properties" shown &&
  xdotool type --delay 20 "http://example.org/home" && shot 2-link 0.3 && xdotool key Return && closed &&
  xdotool key End Return && dialog click 359 300 0 && shot 3-table 0.5 && xdotool key Return && closed &&
  xdotool key ctrl+End && dialog click 578 300 0 && shot 4-media-blocks 0.5 &&
  dialog xdotool mousemove 387 240 click --repeat 2 --delay 120 1 && shot 5-quote 1 && click 756 458 0 && closed &&
  click 300 345 && xdotool key End shift+Home ctrl+c End Return ctrl+v && shot 6-page-edited 1 &&
  click 174 124 1 &&
  click 320 197 && xdotool key ctrl+a && xdotool type --delay 20 "Every control, walked" &&
  opens click 962 197 0 && click 890 311 && xdotool key Escape && sleep 0.3 &&
  opens click 250 242 0 && shuts xdotool key Down Return &&
  click 534 235 &&
  xdotool keydown ctrl mousemove 55 320 click 1 keyup ctrl && sleep 0.3 &&
  click 940 288 0 && wait_window "Select Color" shown && wait_focus "Select Color" && sleep 0.3 &&
  click 290 184 0.3 && click 629 523 0 && wait_window "Select Color" gone && sleep 0.3 &&
  printf "A note the walk attaches.\n" >"$WORK/walk-note.txt" &&
  click 940 406 0 && wait_window "Open" shown && wait_focus "Open" && sleep 0.3 &&
  xdotool type --delay 10 "$WORK/walk-note.txt" && xdotool key Return && wait_window "Open" gone && sleep 0.5 &&
  click 320 451 && xdotool type --delay 20 "Walker" &&
  log_mark && dialog click 670 355 0 && wait_log quorscript && shot 7-button-script 0.5 &&
  xdotool key Return && closed && shot 8-fields 0.5 &&
  click 252 124 1 && click 593 220 && shot 9-more 0.5 &&
  dialog click 58 288 0 && wait_until "the picker'\''s tree drawn" drawn 160 143 40 12 &&
  changes 200 323 60 12 click 149 149 0 &&
  changes 440 349 150 12 click 221 329 0 && wait_until "the list of Forms drawn" drawn 440 349 150 12 &&
  shot 10-pick 0.5 &&
  click 520 355 && click 722 541 0 && closed && shot 11-picked 0.5 &&
  xdotool key ctrl+Return && wait_log writeDocument && wait_window "Change status" shown && wait_focus "Change status" &&
  xdotool key Escape && shot 12-saved 1'
# Loading the form, one script for the button, the upload of the attached
# file, the document written.
export E2E_EXPECT='challenge login readUser getMessages *readContentTemplateExt*quorscript*uploadFile*writeDocument*'
export E2E_AFTER="
  python3 '$HERE/server-ask.py' \"\$PORT\" admin admin readDocument id=920 >\"\$WORK/reply\" &&
  python3 '$HERE/editor-stored.py' \"\$WORK/reply\" &&
  curl -s \"http://127.0.0.1:\$PORT/files/920/walk-note.txt\" | grep -q 'A note the walk attaches'"
export E2E_FAILED="the editor's fields were not walked to the save"
exec bash "$HERE/../../Main/frame/login-e2e.sh" "$@"
