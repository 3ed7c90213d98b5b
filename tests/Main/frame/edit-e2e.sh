#!/usr/bin/env bash
# The real program edits a document the way a person does: after the login it
# lists News, a double click on "Welcome" opens the content editor over the
# window (photographed with the new title typed), Ctrl+Enter saves and closes
# it, the status dialog that a saved document's unlock offers is photographed
# and left with Escape, and the list, read again, shows the new title (the
# final photograph).
# The server's log must show the editor's read, the write and the list read
# again (the lock's release may come before or after that read).
#   tests/Main/frame/edit-e2e.sh <build dir>
#   pictures: <build dir>/screenshots/edit-document.png (the editor),
#             <build dir>/screenshots/edit-status.png (the status dialog),
#             <build dir>/screenshots/edit-saved.png (the list afterwards)
# The walk itself is the login's (tests/Main/frame/login-e2e.sh).
set -euo pipefail
BUILD="$(cd "${1:?build dir}" && pwd)"
[ -e "$BUILD/bin/DLL/Vellamor.so" ] || { echo "not built: $BUILD/bin/DLL/Vellamor.so" >&2; exit 1; }
export E2E_PICTURE=edit-saved.png E2E_PICK="80 126" E2E_SETTLE=2 E2E_PICKED=readGridXml
# The first row's id cell (a title cell is edited in place); the editor opens
# inside the window, its title field focused with the text selected, so typing
# replaces it.
# Each step waits for the server's answer (wait_log) or the dialog's window,
# then a moment for the painting.
export E2E_STEPS='
  xdotool mousemove 280 153 click --repeat 2 --delay 120 1 && wait_log readContentTemplateExt && sleep 2 &&
  xdotool type --delay 20 "Welcome back" && sleep 0.5 &&
  import -window root "$OUT/edit-document.png" &&
  xdotool key ctrl+Return && wait_log writeDocument && wait_window "Change status" shown && sleep 0.5 &&
  import -window root "$OUT/edit-status.png" && xdotool key Escape && wait_window "Change status" gone &&
  wait_log readGridXml && sleep 1'
export E2E_EXPECT='*readGridXml*readContentTemplateExt*writeDocument*readGridXml*logout*'
export E2E_FAILED="the document was not edited and saved"
exec bash "$(dirname "${BASH_SOURCE[0]}")/login-e2e.sh" "$BUILD"
