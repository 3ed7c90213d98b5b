#!/usr/bin/env bash
# The real program logged in to the fake server under a virtual X screen, its
# connection window's "Document" menu open on the main window's menu bar
# between "System" and "Help":
#   <build dir>/screenshots/window-menu.png
# The menu is opened as a person does, with a click on its title; the picture
# is taken while it is open. Skipped (77) without xvfb-run, xdotool or import.
#   tests/Main/frame/windowmenu-shot.sh <build dir>
set -euo pipefail
BUILD="$(cd "${1:?build dir}" && pwd)"
export E2E_PICTURE=window-menu.png E2E_SETTLE=2
# The menu bar's titles on the 1100x820 screen: "System" at the left, then
# the window's "Document", "View", "Service", then "Help".
export E2E_STEPS='xdotool mousemove 82 10 click 1 && sleep 1'
export E2E_FAILED="the window's menu was not opened"
exec bash "$(dirname "${BASH_SOURCE[0]}")/login-e2e.sh" "$BUILD"
