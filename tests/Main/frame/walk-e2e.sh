#!/usr/bin/env bash
# The document road walked in the real program as a person takes it, under a
# virtual X screen against the fake server's demo data: log in, open the site,
# list News, sort it by author, search it, list Archive and go to its second
# page, select a News document and see its comments in the link tab, open
# it, change its title and save, then insert a new document and save it (the
# status dialog each saved document's closing offers is left with Escape).
# Each step is photographed (<build dir>/screenshots/walk-*.png) and the
# server's log must show the road's requests in order.
#   tests/Main/frame/walk-e2e.sh <build dir>
# The login itself is tests/Main/frame/login-e2e.sh's.
set -euo pipefail
BUILD="$(cd "${1:?build dir}" && pwd)"
[ -e "$BUILD/bin/DLL/Vellamor.so" ] || { echo "not built: $BUILD/bin/DLL/Vellamor.so" >&2; exit 1; }
export E2E_PICTURE=walk-8-inserted.png E2E_PICK="80 126" E2E_SETTLE=2
# Coordinates are those of the 1100x820 screen the window fills: the tree at
# the left, News' list at the top right with its search box, page buttons
# under the list, the preview below it.
export E2E_STEPS='
  shot() { sleep "$2"; import -window root "$OUT/walk-$1.png"; } &&
  shot 1-news 0 &&
  xdotool mousemove 800 131 click 1 && shot 2-sorted 1.5 &&
  xdotool mousemove 930 101 click 1 && xdotool type --delay 20 "%News 1%" && xdotool key Return && shot 3-searched 2 &&
  xdotool mousemove 87 162 click 1 && sleep 2 && xdotool mousemove 390 733 click 1 && shot 4-page-two 2.5 &&
  xdotool mousemove 80 126 click 1 && sleep 2 && xdotool mousemove 280 171 click 1 && sleep 1 && xdotool mousemove 280 153 click 1 && sleep 1 && xdotool mousemove 375 426 click 1 && shot 5-preview 2.5 &&
  xdotool mousemove 280 153 click --repeat 2 --delay 120 1 && wait_log readContentTemplateExt && sleep 2 &&
  xdotool type --delay 20 "Welcome again" && shot 6-editor 0.5 &&
  xdotool key ctrl+Return && wait_log writeDocument && wait_window "Change status" shown && sleep 0.3 &&
  xdotool key Escape && shot 7-saved 1.5 &&
  xdotool mousemove 280 171 click 1 && sleep 0.5 && xdotool mousemove 25 34 click 1 && wait_log readContentTemplateParsed && sleep 2 &&
  xdotool type --delay 20 "Fresh news" && shot 8-new-document 0.5 &&
  xdotool key ctrl+Return && wait_log createDocument && wait_window "Change status" shown && sleep 0.3 &&
  xdotool key Escape && sleep 1'
export E2E_EXPECT='*readGridXml*readGridXml*readGridXml*readContentTemplateExt*writeDocument*createDocument*logout*'
export E2E_FAILED="the document road was not walked to its end"
exec bash "$(dirname "${BASH_SOURCE[0]}")/login-e2e.sh" "$BUILD"
