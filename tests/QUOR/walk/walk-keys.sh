#!/usr/bin/env bash
# The client by keys alone, under a window manager (openbox): not one mouse
# event after the program starts. Logs in (the connection's link, the login
# dialog answered with keys), opens News from the tree; types "Comments" into
# the tree, picks the list's first row (Home), types "zz" into the list's
# search box, Ctrl+A, BackSpace, back into the list, Delete and Return: that
# one comment is binned, not every row (Ctrl+A selected the box's text
# alone); Ctrl+A in the tree, Tab, Delete and Return bin the one row the list
# stands on; "News" typed into the tree again; opens Users and
# groups from the list's search box, picks a user, takes the focus over the
# buttons and back into the list and presses Return twice: nobody is
# deleted; edits the title cell of the list's last row, presses Ctrl+A in
# its editor, Escape, Delete and Return: that one document goes to the
# recycle bin, not the list's every row; searches "News 0%" in the list, opens "News item 04", types a new title, saves without closing
# (Ctrl+S), walks the Tab chain to "Close" and closes; opens the list's
# context menu with the Menu key and changes the document's status; opens
# every menu of the menu bar (F10 and the arrows), the bar again with Alt
# alone, and a second connection's list with Ctrl+Shift+N. Then the
# properties of "News item 09": a code typed on the first page, every page
# shown with Ctrl+PgDn and back with Ctrl+Tab, OK reached with Shift+Tab and
# pressed. Then "News item 09" opened, its title typed anew, and the program
# ended with the title unsaved: System, Exit asks once whether to save, and
# Escape cancels it — the program stays, nothing is written and nobody is
# logged out; Alt+F4 asks again, Yes saves, the status question is answered
# and the program ends. The server must have heard the search, the read, the
# save, the unlock and the status change, the properties written, then the
# title written and the lock given back before the one logout, in that
# order, and must hold the new code and title.
#   tests/QUOR/walk/walk-keys.sh <build dir>
#   pictures: <build dir>/screenshots/walk-keys-<n>-<step>.png
# The login and the checks are tests/Main/frame/login-e2e.sh's.
set -euo pipefail
BUILD="$(cd "${1:?build dir}" && pwd)"
export E2E_LINK= E2E_PICTURE=walk-keys-18-exit-6-ended.png E2E_SETTLE=2 E2E_OWN_SHOT=1 E2E_WM=openbox
export E2E_TOOLS="openbox" E2E_NEEDS="DLL/Vellamor.so" E2E_SERVER_LOG=walk-keys-server.log
rm -f "$BUILD"/screenshots/walk-keys-*.png
export E2E_STEPS='
  shot() { sleep "${2:-0.5}"; import -window root "$OUT/walk-keys-$1.png"; }
  keys() { for k in "$@"; do xdotool key "$k"; sleep 0.25; done; }
  # The editor shown with its first field, the title, holding the focus
  # (its frame drawn in the focus colour): what is typed next goes there.
  editing() { wait_until "the title field focused" colour_is 300 221 "#26709E"; }
  # The tree holds the focus after the login: the top folder, opened, then News.
  keys Home Right && sleep 1 && keys Down Down && shot 1-news 2 &&
  # Ctrl+A selects rows only in the list that holds the keyboard. Comments,
  # typed into the tree: its first row picked (Home); "zz" typed into the
  # list'"'"'s search box, Ctrl+A, BackSpace, back into the list (Shift+Tab):
  # Delete and Return bin that one comment. Ctrl+A in the tree, Tab, Delete
  # and Return: the one the list stands on. Then News again.
  log_mark && xdotool type --delay 80 "Comments" && wait_log readGridXml && shot 1a-ctrl-a-1-comments 2 &&
  keys Tab Home Tab && xdotool type --delay 30 "zz" && keys ctrl+a BackSpace shift+Tab &&
  shot 1a-ctrl-a-2-back-in-list &&
  dialog keys Delete && keys Return && wait_log deleteDocument && closed && shot 1a-ctrl-a-3-one-binned 1 &&
  keys shift+Tab ctrl+a Tab && dialog keys Delete && keys Return && wait_log deleteDocument && closed &&
  shot 1a-ctrl-a-4-from-the-tree 1 &&
  # News comes from the list'"'"'s cache: its title drawn over the list says it is there.
  keys shift+Tab && changes 300 120 120 28 xdotool type --delay 80 "News" && shot 1a-ctrl-a-5-news 2 &&
  # Users and groups (Service, its first item), opened from the list'"'"'s
  # search box: a user picked, the focus over Close, Properties and Delete
  # and back into the users, then Return twice: the first ends the sheet as
  # its OK does, the second reaches the search box (all rows listed again);
  # nobody is asked about or deleted.
  keys Tab Tab F10 Right Right Right && shot 2-users-1-menu &&
  keys Return && wait_window "Users and groups" shown && shot 2-users-2-sheet 0.5 &&
  keys Down Down shift+Tab shift+Tab shift+Tab shift+Tab Tab Tab Tab Tab && shot 2-users-3-back-in-list &&
  keys Return && wait_window "Users and groups" gone && log_mark && keys Return && wait_log readGridXml &&
  shot 2-users-4-returned 1 &&
  # The list'"'"'s last row: its title cell edited, Ctrl+A in the cell editor,
  # Escape, Delete, Return: only that document goes to the recycle bin.
  # Then the first row current again, off the editable cells, and back to
  # the tree.
  keys shift+Tab End Right && xdotool type --delay 30 "by keys" && shot 3-cell-1-edited &&
  keys ctrl+a && shot 3-cell-2-ctrl-a && keys Escape && shot 3-cell-3-escaped &&
  dialog keys Delete && shot 3-cell-4-delete-asked 0.5 &&
  keys Return && wait_log deleteDocument && closed && shot 3-cell-5-deleted 1 &&
  keys Left Home shift+Tab &&
  # Tab: the list, then its search box.
  keys Tab Tab && xdotool type --delay 30 "News 0%" && keys Return && shot 4-searched 2 &&
  keys shift+Tab Down Down Return && wait_log readContentTemplateExt && editing && shot 5-document 1 &&
  xdotool type --delay 20 "News item 04 edited by keys" && shot 6-edited &&
  keys ctrl+s && wait_log writeDocument && shot 7-saved 1 &&
  # Three fields, then the buttons as they stand, left to right: "Save,
  # publish and close", "Save and close", "Save", "Close".
  keys Tab Tab Tab Tab Tab Tab && shot 8-close-focused &&
  keys space && wait_window "Change status" shown && shot 9-status-on-close &&
  keys Tab Return && wait_window "Change status" gone && shot 10-closed 1.5 &&
  keys Menu && shot 11-context-menu 1 &&
  keys Down Down Down Down Down Down Down Down Down && shot 12-change-status-item &&
  keys Return && wait_window "Change status" shown && keys Down Down && shot 13-published-chosen &&
  keys Tab Return && wait_window "Change status" gone && wait_log setDocumentStatus && shot 14-status-changed 1 &&
  keys F10 && shot 15-menu-1-system &&
  keys Right && shot 15-menu-2-document && keys Right && shot 15-menu-3-view &&
  keys Right && shot 15-menu-4-service && keys Right && shot 15-menu-5-help &&
  keys Escape Escape && sleep 0.5 && keys alt && shot 15-menu-6-alt-bar &&
  keys Right Down && shot 15-menu-7-alt-document &&
  keys Escape Escape && sleep 0.5 &&
  keys ctrl+shift+n && wait_window "Select connection" shown && shot 16-second-connection 1 &&
  keys Escape && wait_window "Select connection" gone &&
  # The keyboard back in the list (its current row drawn in the focused colour):
  # on a loaded machine the window manager hands the focus back late.
  wait_until "the list holding the keyboard again" colour_is 450 240 "#308CC6" &&
  # "News item 09", the ninth row. Its properties by keys: the first focus
  # on "Code", Shift+Tab to the page strip, every page and round to the
  # first, Shift+Tab past the name and Cancel to OK.
  nine="ctrl+Home Down Down Down Down Down Down Down Down" &&
  keys $nine F2 && wait_window "Document properties \(207\)" shown && shot 17-properties-1-code 1 &&
  xdotool type --delay 30 "news-09" && keys shift+Tab && shot 17-properties-2-strip &&
  keys ctrl+Next && shot 17-properties-3-display && keys ctrl+Next && shot 17-properties-4-links &&
  keys ctrl+Next && shot 17-properties-5-plugins && keys ctrl+Tab && shot 17-properties-6-round &&
  keys shift+Tab shift+Tab shift+Tab && shot 17-properties-7-ok &&
  keys space && wait_log writeDocument && wait_window "Document properties \(207\)" gone && sleep 1 &&
  # The program ended with an unsaved title: asked once, Escape keeps all.
  keys $nine Return && wait_log readContentTemplateExt && editing && sleep 0.5 &&
  xdotool type --delay 20 "News item 09 ended by keys" && shot 18-exit-1-typed &&
  keys F10 x && wait_window "Closing the document" shown && shot 18-exit-2-asked 0.5 &&
  keys Escape && wait_window "Closing the document" gone && shot 18-exit-3-kept 1 &&
  kill -0 "$pid" && ! tail -n "+$((LOG_MARK + 1))" "$SERVER_LOG" | grep -qx -e writeDocument -e unblock -e logout &&
  # Alt+F4: Yes saves, the status question is answered, the program ends.
  keys alt+F4 && wait_window "Closing the document" shown && shot 18-exit-4-asked-again 0.5 &&
  keys Return && wait_log writeDocument unblock && wait_window "Change status" shown && shot 18-exit-5-status 0.5 &&
  keys Return && for _ in $(seq 1 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done &&
  ! kill -0 "$pid" 2>/dev/null && shot 18-exit-6-ended 0.5'
# The login, two comments binned one at a time, the users read, one document
# deleted, the list and its search,
# the document read, saved, unlocked,
# its status changed from the list, the properties written, the second
# document read, written and unlocked as the program ends, and the logout.
export E2E_EXPECT='challenge login readUser getMessages *readGridXml*deleteDocument*deleteDocument*readGridXml*readUserList*deleteDocument*readGridXml*readContentTemplateExt*writeDocument*unblock*getValidStatuses*setDocumentStatus*writeDocument*readContentTemplateExt*writeDocument*unblock*logout*'
# One logout: the cancelled exit logged nobody out. Nobody deleted in Users
# and groups; two comments and one document into the recycle bin, each alone,
# never a list of them.
export E2E_CHECK='test "$(grep -cx logout "$WORK/server.log")" = 1 && ! grep -qx deleteUser "$WORK/server.log" &&
  test "$(grep -cx deleteDocument "$WORK/server.log")" = 3 && ! grep -qx deleteDocumentList "$WORK/server.log"'
export E2E_AFTER='
  python3 "'"$(dirname "${BASH_SOURCE[0]}")"'/server-ask.py" "$PORT" admin admin readDocument id=207 >"$WORK/reply" &&
  { grep -q "<_code>news-09</_code>" "$WORK/reply" && grep -q "<title>News item 09 ended by keys</title>" "$WORK/reply" ||
    { echo "the server does not hold the code or the title typed" >&2; cat "$WORK/reply" >&2; false; }; } &&
  binned=0 && for id in 400 401 402; do
    python3 "'"$(dirname "${BASH_SOURCE[0]}")"'/server-ask.py" "$PORT" admin admin readDocument id=$id >"$WORK/reply" || break
    ! grep -q "<_deleted>1</_deleted>" "$WORK/reply" || binned=$((binned + 1))
  done &&
  { test "$binned" = 2 || { echo "$binned comments binned, not the two picked" >&2; false; }; }'
export E2E_FAILED="the walk by keys did not reach its end"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
exec bash "$HERE/../../Main/frame/login-e2e.sh" "$@"
