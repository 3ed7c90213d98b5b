#!/usr/bin/env bash
# The document list's context menu in the real program: after the login it
# lists News and right-clicks below the list's rows; the menu offers only the
# new document and paste items (the new document item in bold) and is
# photographed, then closed with Escape.
#   tests/Main/frame/ctxmenu-shot.sh <build dir>
#   picture: <build dir>/screenshots/list-context-menu.png
# The walk itself is the login's (tests/Main/frame/login-e2e.sh).
set -euo pipefail
BUILD="$(cd "${1:?build dir}" && pwd)"
export E2E_PICTURE=list-context-menu.png E2E_PICK="80 126" E2E_SETTLE=2 E2E_OWN_SHOT=1
# News' list fills the upper right pane; its few rows end well above y 330.
export E2E_STEPS='
  xdotool mousemove 600 330 click 3 && sleep 1 &&
  import -window root "$SHOT" && xdotool key Escape && sleep 0.5'
export E2E_EXPECT='*readGridXml*logout*'
export E2E_FAILED="the list's context menu was not shown"
exec bash "$(dirname "${BASH_SOURCE[0]}")/login-e2e.sh" "$BUILD"
