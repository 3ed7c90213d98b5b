#!/usr/bin/env bash
# What a person does to the documents of a list, in the real program against
# the fake server's demo data (a server new enough to print), News listed:
# deletes "News 02" into the recycle bin and restores it from there, publishes
# "Welcome", gives "News 06" the status "Published", moves "News 03" into
# About through the window's Document menu, opens the properties of
# "Welcome", stores "News 02" in the repository and restores it from there,
# then prints "Welcome" to a PDF file through the Document menu's
# print item. Afterwards the server must hold what each step did and the PDF
# must be one.
#   tests/QUOR/walk/walk-documents.sh <build dir>
#   pictures: <build dir>/screenshots/walk-documents-<n>-<step>.png
# The login and the checks are tests/Main/frame/login-e2e.sh's.
set -euo pipefail
BUILD="$(cd "${1:?build dir}" && pwd)"
export E2E_PICTURE=walk-documents-14-printed.png E2E_PICK="80 126" E2E_SETTLE=2 E2E_OWN_SHOT=1
export E2E_SERVER_ARGS="--version 700" E2E_SERVER_LOG=walk-documents-server.log E2E_TOOLS="curl python3"
rm -f "$BUILD"/screenshots/walk-documents-*.png
# The 1100x820 screen: the tree at the left (News 126, About 144, Recycle bin
# 306), News' rows from y 153 every 18 pixels (Welcome, News 02, News 03 …),
# a listed row's green mark at x 318; a list's context menu opens below the
# click, its items at fixed distances; the dialogs open in the middle of the
# window. The screen has no window manager: the keys go to the window clicked
# last, so the window is clicked once the print dialog is gone, before the
# walk ends with Alt+F4. Each step waits for what it needs: a list drawn, a
# menu or dialog open (opens, dialog), a request in the server's log.
export E2E_STEPS='
  shot() { sleep "$2"; import -window root "$OUT/walk-documents-$1.png"; }
  listed() { wait_until "the list'\''s first row drawn" colour_is 318 153 "#3CA050"; }
  list() { changes 300 147 300 12 xdotool mousemove "$1" "$2" click 1 &&
    wait_until "the list'\''s first row drawn" drawn 300 147 300 12; }
  row_menu() { xdotool mousemove 280 "$1" click 1 && sleep 0.3 && opens xdotool click 3; }
  repository() { row_menu "$1" && opens xdotool mousemove 350 $(($1 + 277)) &&
    xdotool mousemove 500 $(($1 + 277)) && sleep 0.3 && xdotool mousemove 650 $(($1 + $2)) click 1; }
  # Types TEXT over the whole of the line field at X Y (180 x 14 around it),
  # again until the field shows it changed: a dialog that a loaded machine
  # is still setting up may take the click before its field takes the keys.
  type_over() {
    local try before
    for try in 1 2 3; do
      xdotool mousemove "$1" "$2" click 1 && xdotool key ctrl+a && sleep 0.5
      before="$(area $(($1 - 90)) $(($2 - 7)) 180 14)"
      xdotool type --delay 10 "$3"
      for _ in $(seq 1 50); do
        changed_from "$before" $(($1 - 90)) $(($2 - 7)) 180 14 && return 0
        sleep 0.2
      done
      echo "the field at $1 $2 did not take the keys (try $try): typed again" >&2
    done
    return 1
  }
  listed &&
  xdotool mousemove 280 171 click 1 && sleep 0.5 && dialog xdotool key Delete && shot 1-delete-dialog 0.5 &&
  xdotool key Return && wait_log deleteDocument && closed && shot 2-deleted 1 &&
  list 98 306 && row_menu 153 && shot 3-recycle-bin 0.2 &&
  xdotool key Down Return && wait_log undeleteDocument && shot 4-restored 1 &&
  list 80 126 && listed &&
  xdotool mousemove 280 153 click 1 && sleep 0.3 && xdotool key ctrl+p && wait_log publishDocument && shot 5-published 1 &&
  row_menu 243 && dialog xdotool mousemove 330 454 click 1 && wait_log getValidStatuses &&
  wait_until "the status shown" drawn 340 321 80 12 &&
  opens xdotool mousemove 500 327 click 1 && xdotool key Down Down Return && shot 6-status-dialog 0.5 &&
  xdotool key Return && wait_log setDocumentStatus && closed && shot 7-status-changed 1 &&
  xdotool mousemove 280 189 click 1 && sleep 0.3 && opens xdotool mousemove 116 8 click 1 &&
  dialog xdotool mousemove 130 231 click 1 && wait_until "the folders drawn" drawn 355 205 30 12 &&
  xdotool mousemove 353 211 click 1 && sleep 0.3 &&
  xdotool key Right && sleep 0.5 && xdotool key Down Down Down && shot 8-move-dialog 0.5 &&
  xdotool key Return && wait_log moveDocumentExt && closed && shot 9-moved 1 &&
  xdotool mousemove 280 153 click 1 && sleep 0.3 && dialog xdotool key F2 && shot 10-properties 2 &&
  xdotool key Escape && closed &&
  dialog repository 171 277 && xdotool mousemove 500 261 click 1 &&
  xdotool type --delay 20 "Before the print" && shot 11-repository-put 0.3 &&
  xdotool mousemove 579 483 click 1 && wait_log createRevision && closed &&
  dialog repository 171 321 && restore="$OPENED" && wait_log getRevisionList &&
  wait_until "the revision shown" drawn 306 221 200 12 &&
  dialog xdotool mousemove 570 484 click 1 && shot 12-repository-get 0.5 &&
  xdotool key Return && wait_log restoreDocuments && wait_until "the restore dialog closed" not_shown "$restore" &&
  xdotool mousemove 280 153 click 1 && sleep 0.3 && opens xdotool mousemove 116 8 click 1 &&
  dialog xdotool key Up Return &&
  wait_until "the print dialog'\''s output file shown" drawn 431 364 180 14 &&
  type_over 521 371 "$WORK/walk-documents.pdf" && shot 13-print-dialog 1 &&
  xdotool key Return && closed && wait_until "the PDF written" test -s "$WORK/walk-documents.pdf" && shot 14-printed 1 &&
  xdotool mousemove 280 153 click 1 && sleep 0.5'
# A request to the fake server while it runs, as a logged-in user: the
# reply's text; a status is read from the folder's list.
export E2E_AFTER='
  ask() { python3 "'"$(dirname "${BASH_SOURCE[0]}")"'/server-ask.py" "$PORT" admin admin "$1" "id=$2"; }
  status_of() {
    ask readGridXml "$1" | python3 -c "import sys, xml.etree.ElementTree as E; print(*[r.findtext(\"_status\") for r in E.parse(sys.stdin).getroot().iter(\"row\") if r.findtext(\"_id\") == \"$2\"])"
  }
  ask readDocument 200 | grep -q "<_parent_id>2</_parent_id>" &&
  test "$(status_of 2 204)" = 1061 &&
  ask readDocument 201 | grep -q "<_parent_id>3</_parent_id>" &&
  ask readGridXml 4 | grep -vq "<_id>200</_id>" &&
  test "$(head -c 4 "$WORK/walk-documents.pdf")" = "%PDF" ||
    { echo "the server or the PDF does not show what the walk did" >&2; false; }'
export E2E_EXPECT='*deleteDocument*readGridXml*undeleteDocument*readGridXml*publishDocument*getValidStatuses*setDocumentStatus*moveDocumentExt*readDocument*createRevision*getRevisionList*restoreDocuments*quorscript*logout*'
export E2E_FAILED="the documents were not deleted, restored, published, moved, stored and printed"
exec bash "$(dirname "${BASH_SOURCE[0]}")/../../Main/frame/login-e2e.sh" "$BUILD"
