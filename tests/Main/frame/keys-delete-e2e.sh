#!/usr/bin/env bash
# The window's Delete key in the real program: after the login it lists News,
# a click selects "News 02", Delete brings up the delete dialog (photographed,
# the recycle bin chosen as it comes), Return confirms it, and the list, read
# again, shows the rest (the final photograph). The server's log must show
# the deletion between the list's reads.
#   tests/Main/frame/keys-delete-e2e.sh <build dir>
#   pictures: <build dir>/screenshots/keys-delete-dialog.png (the dialog),
#             <build dir>/screenshots/keys-deleted.png (the list afterwards)
# The walk itself is the login's (tests/Main/frame/login-e2e.sh).
set -euo pipefail
export E2E_PICTURE=keys-deleted.png E2E_PICK="80 126" E2E_SETTLE=2
export E2E_STEPS='
  xdotool mousemove 280 171 click 1 && sleep 1 &&
  xdotool key Delete && sleep 1.5 &&
  import -window root "$OUT/keys-delete-dialog.png" &&
  xdotool key Return && sleep 2.5'
export E2E_EXPECT='*readGridXml*deleteDocument*readGridXml*logout*'
export E2E_FAILED="the Delete key did not delete the selected document"
exec bash "$(dirname "${BASH_SOURCE[0]}")/login-e2e.sh" "$@"
