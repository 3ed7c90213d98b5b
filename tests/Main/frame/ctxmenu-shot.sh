#!/usr/bin/env bash
# The document list's context menu in the real program: after the login it
# lists Site (no documents of its own: no current row) and right-clicks below
# the header; the menu offers only the new document item (its submenu of the
# folder's document types opened by pointing at it) and paste (grayed: nothing
# copied). It is photographed, then closed with Escape.
#   tests/Main/frame/ctxmenu-shot.sh <build dir>
#   picture: <build dir>/screenshots/list-context-menu.png
# The walk itself is the login's (tests/Main/frame/login-e2e.sh).
set -euo pipefail
BUILD="$(cd "${1:?build dir}" && pwd)"
export E2E_PICTURE=list-context-menu.png E2E_PICK="56 90" E2E_SETTLE=2 E2E_OWN_SHOT=1
# The list's empty area reaches down to y 370.
export E2E_STEPS='
  xdotool mousemove 600 300 click 3 && sleep 1 &&
  xdotool mousemove 650 311 && sleep 1.5 &&
  import -window root "$SHOT" && xdotool key Escape Escape && sleep 0.5'
export E2E_EXPECT='*readGridXml*logout*'
export E2E_FAILED="the list's context menu was not shown"
exec bash "$(dirname "${BASH_SOURCE[0]}")/login-e2e.sh" "$BUILD"
