#!/usr/bin/env bash
# The client as a Wayland client: weston nested on the virtual X screen, the
# program with Qt's Wayland plug-in and a session bus of the walk's own. One
# start of the program, the steps in sequence:
#   - logs in from the connection's link; the connection list (Ctrl+Shift+N)
#     opens as a window of the main window, which the compositor keeps it over;
#   - the server message waiting at the login becomes a desktop notification:
#     the stand-in notification service on the bus takes it (its title, its
#     text, the click action); its click (the desktop's "default" action)
#     opens the document the message names and reports the message read;
#   - the service goes, and the server pushes a second message: the program's
#     own popup shows it beside the main window, whole on the screen, faded in
#     without the window opacity the Wayland plug-in refuses; held under the
#     pointer and clicked, it opens its document and is reported read;
#   - Escape on an open drop-down of the editor closes only the drop-down, and
#     after an editor opened from the list closes, the keyboard is back in the
#     list (QUOR_WALK_WAYLAND_EDITOR=0 leaves these steps out);
#   - SIGTERM ends the program in its own order.
#   tests/QUOR/walk/walk-wayland.sh <build dir>
#   pictures: <build dir>/screenshots/walk-wayland-<n>-<step>.png
# The login and the checks are tests/Main/frame/login-e2e.sh's (E2E_WAYLAND).
set -euo pipefail
BUILD="$(cd "${1:?build dir}" && pwd)"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
STANDIN="$BUILD/tests/bin/quor-notification-standin"
[ -x "$STANDIN" ] || { echo "not built: $STANDIN" >&2; exit 1; }
rm -f "$BUILD"/screenshots/walk-wayland-*.png
export E2E_WAYLAND=1 E2E_LINK= E2E_SCREEN=1024x768x24 E2E_OWN_SHOT=1 E2E_PICTURE=walk-wayland-9-ended.png
export E2E_TOOLS="dbus-send convert" E2E_NEEDS="DLL/Vellamor.so" E2E_SERVER_LOG=walk-wayland-server.log
export WALK_EDITOR="${QUOR_WALK_WAYLAND_EDITOR:-1}"
# The message waiting for the login, and the one the server pushes later.
message() {
  printf '<message><type>note</type><id>%s</id><text><title>%s</title><text>%s</text><action>%s</action></text></message>' "$@"
}
export E2E_SERVER_ARGS="--message 'admin=$(message 501 "Weekly report" "The report of week 51 is ready" "OpenDocument(100)")'
  --push 'admin=$(message 502 "Document changed" "News item 09 was changed by kim" "OpenDocument(207)")'"
# The desktop's notification service, before the program starts.
export E2E_BEFORE='
  NOTES="$WORK/notifications"
  "'"$STANDIN"'" --record "$NOTES" >"$WORK/standin.out" 2>&1 &
  STARTED="$STARTED $!"
  wait_until "the notification service" grep -qx ready "$WORK/standin.out"'
export E2E_STEPS='
  shot() { sleep "${2:-0.5}"; import -window root "$OUT/walk-wayland-$1.png"; }
  keys() { for k in "$@"; do xdotool key "$k"; sleep 0.25; done; }
  # The user at the stand-in service: a click on a notification, the service gone.
  desktop() {
    dbus-send --session --print-reply --dest=org.freedesktop.Notifications /org/quor/NotificationStandIn \
      "org.quor.NotificationStandIn.$@" >/dev/null
  }
  # A popup of the program of the tray popup'"'"'s size, as the compositor placed
  # it beside the main window (which stands at the output'"'"'s corner).
  our_popup() { wl popups | awk -F"\t" "\$4 == 329 && \$5 == 74 { print \$2, \$3; found = 1 } END { exit !found }"; }
  # The popup whole on the screen: its border'"'"'s colour on the screen'"'"'s right
  # half spans exactly the popup.
  popup_box() {
    import -window root png:- | convert - -crop 512x768+512+0 +repage -fuzz 8% -fill "#FF00FF" -opaque "#264C99" \
      -fuzz 0 -fill black +opaque "#FF00FF" -trim -format "%w %h" info:
  }
  popup_whole() { [ "$(popup_box)" = "329 74" ]; }
  no_popup() { [ -z "$(wl popups)" ]; }
  # The main window'"'"'s client area at the output'"'"'s corner, below its title bar.
  at() { xdotool mousemove $((3 + $1)) $((30 + $2)); }

  # The connection list is a window of the main window.
  keys ctrl+shift+n && wait_window "Select connection" shown && wait_focus "Select connection" &&
  shot 1-connection-list && wl owner "Select connection" | grep -q QUOR &&
  keys Escape && wait_window "Select connection" gone &&

  # The message of the login: a desktop notification, no popup of ours.
  wait_until "the desktop notification" grep -q "Weekly report" "$NOTES" && shot 2-notified &&
  grep -q "$(printf "\tQUOR\tWeekly report\tThe report of week 51 is ready\tdefault,")" "$NOTES" &&
  ! our_popup &&
  # Its click: read, and its document opens.
  log_mark && desktop Click uint32:"$(head -1 "$NOTES" | cut -f1)" &&
  wait_log deleteMessage readContentTemplateExt && shot 3-notification-clicked 2 &&
  keys Escape && wait_log unblock &&

  # No service any more: the pushed message is our popup at the top-right
  # corner of the main window'"'"'s client area, below its bars, where the
  # pointer waits for it, so that it stays while the walk looks (on a loaded
  # machine the looks take longer than a popup shows): whole on the screen,
  # and its click opens its document.
  at 853 87 && desktop Leave && log_mark && kill -USR1 "$SERVER_PID" &&
  wait_until "our popup" eval "our_popup >/dev/null" && [ "$(our_popup)" = "692 80" ] &&
  wait_until "the popup whole on the screen" popup_whole && shot 4-popup &&
  xdotool click 1 && wait_log deleteMessage readContentTemplateExt && xdotool mousemove 512 0 &&
  ! our_popup && shot 5-popup-clicked 2 && keys Escape && wait_log unblock &&
  { [ "$WALK_EDITOR" = 0 ] || {
    # After an editor opened from the list closes, the keyboard is back in
    # the list: Down and Return open the next document, no folder is listed.
    # The list is drawn some time after the server answered (long on a
    # loaded machine): Tab goes to it once its rows show.
    at 97 90 && xdotool click 1 && keys Home Right Down Down && wait_log readGridXml &&
    wait_until "the list drawn" drawn 300 178 200 14 &&
    keys Tab Down Return && wait_log readContentTemplateExt && shot 6-focus-1-opened 1 &&
    keys Escape && wait_log unblock && log_mark &&
    keys Down Return && wait_log readContentTemplateExt && shot 6-focus-2-next-opened 1 &&
    ! tail -n "+$((LOG_MARK + 1))" "$SERVER_LOG" | grep -qx readGridXml &&
    keys Escape && wait_log unblock &&
    # Escape on an open drop-down of the editor closes only the drop-down.
    "$PROGRAM/QUOR" "$LINK""id=620" && wait_log readContentTemplateExt && sleep 1 &&
    xdotool type --delay 20 x && opens eval "at 333 256 && xdotool click 1" && shot 7-drop-down-1-open &&
    keys Escape && wait_until "the drop-down closed" no_popup &&
    ! window_shown "Closing the document" && shot 7-drop-down-2-closed 0.5 &&
    # The document is still open, and still changed: Escape now asks.
    keys Escape && wait_window "Closing the document" shown && shot 7-drop-down-3-asked 0.5 &&
    keys Escape && wait_window "Closing the document" gone
  }; } &&
  shot 9-ended 0.5'
# The login, the notification'"'"'s message read and its document opened and
# given back, the popup'"'"'s the same; then (with the editor'"'"'s checks) a folder
# listed, two documents opened from it; the logout.
export E2E_EXPECT='challenge login readUser getMessages *readContentTemplateExt*unblock*readContentTemplateExt*unblock*logout*'
# The fade never asked the Wayland plug-in for a window opacity, no window
# asked it for a grab it refuses, and each message was reported read once.
export E2E_CHECK='! grep -qi -e "opacity" -e "grabbing the mouse" "$WORK/quor.out" &&
  test "$(grep -cx deleteMessage "$WORK/server.log")" = 2'
export E2E_FAILED="the walk under Wayland did not reach its end"
exec bash "$HERE/../../Main/frame/login-e2e.sh" "$@"
