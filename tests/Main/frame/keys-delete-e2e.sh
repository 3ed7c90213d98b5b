#!/usr/bin/env bash
# The window's keys in the real program, inside the real main window: after
# the login it lists News, a click selects "News 02", Delete brings up the
# delete dialog (photographed, the recycle bin chosen as it comes), Return
# confirms it and the list, read again, shows the rest (photographed). Then
# Ctrl+C and Ctrl+V on "Welcome" copy and paste it through the window's own
# commands, not the main window's accelerators of the same keys (which
# would do nothing here): the server reads the document to paste it.
#   tests/Main/frame/keys-delete-e2e.sh <build dir>
#   pictures: <build dir>/screenshots/keys-delete-dialog.png (the dialog),
#             <build dir>/screenshots/keys-deleted.png (the list afterwards),
#             <build dir>/screenshots/keys-pasted.png (after the paste)
# The walk itself is the login's (tests/Main/frame/login-e2e.sh).
set -euo pipefail
export E2E_PICTURE=keys-pasted.png E2E_PICK="80 126" E2E_SETTLE=2
export E2E_STEPS='
  xdotool mousemove 280 171 click 1 && sleep 1 &&
  xdotool key Delete && sleep 1.5 &&
  import -window root "$OUT/keys-delete-dialog.png" &&
  xdotool key Return && wait_log deleteDocument && wait_log readGridXml && sleep 0.5 &&
  import -window root "$OUT/keys-deleted.png" &&
  xdotool mousemove 280 153 click 1 && sleep 1 &&
  xdotool key ctrl+c && sleep 0.5 && xdotool key ctrl+v && wait_log readDocument && sleep 1.5 &&
  xdotool key Escape && sleep 1'
export E2E_EXPECT='*readGridXml*deleteDocument*readGridXml*readDocument*logout*'
export E2E_FAILED="the window's Delete, Ctrl+C and Ctrl+V did not do their work"
exec bash "$(dirname "${BASH_SOURCE[0]}")/login-e2e.sh" "$@"
