#!/usr/bin/env bash
# Every window inside a small screen with large text: on a 1600x1000 screen
# under a window manager (openbox), once with the font resolution at 144 dpi
# and once at the scale 2, by keys: logs in from the link, opens News from the
# tree (the main window), opens the first document's properties (F2) and then
# the document in the editor. Each time every window of the program, frame and
# all, must lie inside the screen: the editor's Save and Close, the status bar
# and the list's pager stay reachable.
#   tests/QUOR/walk/walk-screen-fit.sh <build dir>
#   pictures: <build dir>/screenshots/walk-screen-fit-<dpi144|scale2>-<n>-<step>.png
# The login and the checks are tests/Main/frame/login-e2e.sh's.
set -euo pipefail
BUILD="$(cd "${1:?build dir}" && pwd)"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
rm -f "$BUILD"/screenshots/walk-screen-fit-*.png
export E2E_LINK= E2E_SETTLE=2 E2E_OWN_SHOT=1 E2E_WM=openbox E2E_TOOLS="openbox xwininfo" E2E_SCREEN=1600x1000x24
export E2E_EXPECT='challenge login readUser getMessages *readGridXml*readContentTemplateExt*logout*'
export E2E_FAILED="a window of the program stood outside the screen"
for mode in dpi144 scale2; do
  case "$mode" in
    dpi144) export E2E_ENV="QT_FONT_DPI=144" ;;
    scale2) export E2E_ENV="QT_SCALE_FACTOR=2" ;;
  esac
  export E2E_PICTURE="walk-screen-fit-$mode-3-editor.png"
  export E2E_STEPS='
    shot() { sleep "${2:-0.5}"; import -window root "$OUT/walk-screen-fit-'"$mode"'-$1.png"; }
    keys() { for k in "$@"; do xdotool key "$k"; sleep 0.3; done; }
    # Every mapped window of the program, frame and all, inside the screen.
    inside() {
      local w X Y WIDTH HEIGHT
      for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        read -r X Y WIDTH HEIGHT < <(xwininfo -frame -id "$w" | awk "/Absolute upper-left X/{x=\$4} /Absolute upper-left Y/{y=\$4} /^ *Width:/{w=\$2} /^ *Height:/{h=\$2} END{print x, y, w, h}")
        [ "${WIDTH:-0}" -gt 1 ] || continue
        if [ "$X" -lt 0 ] || [ "$Y" -lt 0 ] || [ $((X + WIDTH)) -gt 1600 ] || [ $((Y + HEIGHT)) -gt 1000 ]; then
          echo "$1: \"$(xdotool getwindowname "$w")\" at $X,$Y size ${WIDTH}x$HEIGHT" >&2
          return 1
        fi
      done
    }
    keys Home Right && sleep 1 && keys Down Down && wait_log readGridXml && sleep 2 && inside window &&
      shot 1-window 0 &&
    keys Tab Down F2 && sleep 3 && inside properties && shot 2-properties 0 && keys Escape && sleep 1 &&
    keys Return && wait_log readContentTemplateExt && sleep 4 && inside editor && shot 3-editor 0'
  bash "$HERE/../../Main/frame/login-e2e.sh" "$BUILD"
done
