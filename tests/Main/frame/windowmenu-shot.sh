#!/usr/bin/env bash
# The real program logged in to the fake server under a virtual X screen, News
# listed, with its connection window's menus on the main window's menu bar
# between "System" and "Help":
#   <build dir>/screenshots/window-menu.png          the "Document" menu open
#   <build dir>/screenshots/window-menu-service.png  the "Service" menu, its language submenu open
# The menus are opened as a person does, with clicks on their titles; each
# picture is taken while the menu is open. Skipped (77) without Xvfb,
# xdotool or import.
#   tests/Main/frame/windowmenu-shot.sh <build dir>
set -euo pipefail
BUILD="$(cd "${1:?build dir}" && pwd)"
rm -f "$BUILD/screenshots/window-menu-service.png"
export E2E_PICTURE=window-menu.png E2E_PICK="80 126" E2E_SETTLE=2 E2E_OWN_SHOT=1
# The titles on the 1100x820 screen: "System", then the window's "Document",
# "View" and "Service", then "Help"; "Language" is the service menu's fifth item.
export E2E_STEPS='
  xdotool mousemove 116 8 click 1 && sleep 1 && import -window root "$SHOT" &&
  xdotool key Escape && sleep 0.5 &&
  xdotool mousemove 226 8 click 1 && sleep 0.7 && xdotool mousemove 290 117 && sleep 1.2 &&
  import -window root "$OUT/window-menu-service.png" && xdotool key Escape Escape'
export E2E_FAILED="the window's menus were not opened"
export E2E_CHECK='test -s "$BUILD/screenshots/window-menu-service.png"'
exec bash "$(dirname "${BASH_SOURCE[0]}")/login-e2e.sh" "$BUILD"
