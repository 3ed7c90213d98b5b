#!/usr/bin/env bash
# The plug-ins and the host walked in the real program as a person takes them,
# under a virtual X screen against the fake server's demo data: the tree's
# context menu on a folder (photographed open, left with Escape); then, with
# the plug-ins, the help pages, the about page and an update host beside the
# program, a second connection: the update its host offers is photographed
# and declined, the login goes on; the help menu, the about box (left with
# Escape), the manual (its page goes to the desktop's browser, here a
# stand-in that notes the address); the Generic list and one of its rows
# opened; the Mirevo panel and its "Open" button, which opens that document.
# Each step is photographed (<build dir>/screenshots/walk-plugins-*.png), the
# server's requests are checked in order (each step waits for its request in
# the server's log, wait_log, and for what it needs drawn or open), and after the walk: the browser got
# the manual's page, and the declined update left nothing installed or staged.
#   tests/QUOR/walk/walk-plugins.sh <build dir>
# The login itself is tests/Main/frame/login-e2e.sh's.
set -euo pipefail
BUILD="$(cd "${1:?build dir}" && pwd)"
for f in DLL/Vellamor.so Plugins/Generic.so Plugins/Mirevo.so about/index.html; do
  [ -e "$BUILD/bin/$f" ] || { echo "not built: $BUILD/bin/$f" >&2; exit 1; }
done
# The desktop's browser: a stand-in found first on the path that notes what
# it was asked to open.
BROWSER_DIR="$BUILD/walk-plugins-browser"
rm -rf "$BROWSER_DIR"
mkdir -p "$BROWSER_DIR"
cat >"$BROWSER_DIR/xdg-open" <<STUB
#!/bin/sh
printf '%s\n' "\$*" >>"$BROWSER_DIR/opened.txt"
STUB
chmod +x "$BROWSER_DIR/xdg-open"
export PATH="$BROWSER_DIR:$PATH" BROWSER="$BROWSER_DIR/xdg-open" BROWSER_DIR
export E2E_PICTURE=walk-plugins-8-mirevo-open.png E2E_PICK="56 90" E2E_SETTLE=2 E2E_OWN_SHOT=1
export E2E_NEEDS="DLL/Vellamor.so Plugins/Generic.so Plugins/Mirevo.so"
export E2E_TOOLS="openssl sha256sum base64"
export E2E_SERVER_LOG=walk-plugins-server.log
# What a program folder holds beside the program once installed: the plug-ins
# (a folder of its own, so that an update could only ever land in it), the
# about page, the manual's pages and an update host's address, its
# certificate and its signing key. The update host is a second fake server
# over HTTPS offering build 9000 with one signed file. The screen has no window
# manager: the about box is given the keyboard as one would give it.
export E2E_STEPS='
  BIN="$OUT/../bin"
  shot() { sleep "$2"; import -window root "$OUT/walk-plugins-$1.png"; }
  # The manual went to the browser: the stand-in notes it.
  browsed() {
    for _ in $(seq 1 200); do [ -s "$BROWSER_DIR/opened.txt" ] && return 0; sleep 0.1; done
    echo "the browser was never asked for the manual" >&2; return 1
  }
  prepare() {
    local U="$WORK/update" address=""
    mkdir "$PROGRAM/Plugins" "$U" &&
    for f in "$BIN"/Plugins/*; do ln -s "$f" "$PROGRAM/Plugins/"; done &&
    ln -s "$BIN/about" "$PROGRAM/about" &&
    for page in core/operations/documents start/begin/editconnection; do
      mkdir -p "$PROGRAM/doc/users/$page" && echo "<html><body>$page</body></html>" >"$PROGRAM/doc/users/$page/index.htm"
    done &&
    openssl genpkey -algorithm ed25519 -out "$U/key.pem" 2>/dev/null &&
    openssl pkey -in "$U/key.pem" -pubout -out "$PROGRAM/update-key.pem" &&
    printf "walk update\n" >"$U/file" &&
    printf "quor-update 1\nbuild 9000\nfile Plugins/walk-update.lang %s %s\n" "$(stat -c %s "$U/file")" \
      "$(sha256sum "$U/file" | cut -d" " -f1)" >"$U/manifest" &&
    openssl pkeyutl -sign -rawin -inkey "$U/key.pem" -in "$U/manifest" -out "$U/sig" &&
    printf "<store><files><file path=\"/version.txt\">9000</file><file path=\"/quor-update.manifest\" encoding=\"base64\">%s</file><file path=\"/quor-update.sig\" encoding=\"base64\">%s</file><file path=\"/Plugins/walk-update.lang\" encoding=\"base64\">%s</file></files></store>" \
      "$(base64 -w0 "$U/manifest")" "$(base64 -w0 "$U/sig")" "$(base64 -w0 "$U/file")" >"$U/seed.xml" ||
      return 1
    "$BIN/quor-testserver" --port 0 --tls-port 0 --cert-dir "$U" --seed "$U/seed.xml" >"$U/out" 2>&1 &
    update_pid=$!
    trap "kill $update_pid 2>/dev/null" EXIT
    for _ in $(seq 1 100); do
      address="$(sed -n "s|^listening on \(https://127.0.0.1:[0-9]*\)/.*|\1|p" "$U/out")"
      [ -n "$address" ] && break
      sleep 0.1
    done
    [ -n "$address" ] && echo "$address" >"$PROGRAM/update-address" && cp "$U/quor-test-cert.pem" "$PROGRAM/update-ca.pem"
  }
  # The second connection'\''s tab, the third tab (a document opened), the
  # first row of a list, the panel'\''s first "Open": drawn where it was blank.
  tab2() { drawn 225 60 140 10; }
  tab3() { drawn 420 60 120 10; }
  blank() { ! drawn "$@"; }
  opens xdotool mousemove 56 90 click 3 && shot 1-tree-menu 0.5 && xdotool key Escape && sleep 0.3 &&
  prepare && log_mark &&
  opens xdotool mousemove 47 8 click 1 && xdotool mousemove 90 30 click 1 &&
  wait_window "Select connection" shown && wait_focus "Select connection" && xdotool key Return &&
  wait_window "Program update" shown && wait_focus "Program update" && shot 2-update-offer 1 && xdotool key Escape &&
  wait_window "Program update" gone && log_in && wait_log readTreeXml &&
  wait_until "the second connection'\''s tree drawn" tab2 && wait_until "its tree drawn" drawn 30 84 60 12 &&
  opens xdotool mousemove 277 8 click 1 && shot 3-help-menu 0.5 &&
  xdotool mousemove 325 53 click 1 && wait_window "About QUOR" shown && shot 4-about 3 &&
  xdotool search --onlyvisible --name "^About QUOR\$" windowfocus --sync && xdotool key Escape &&
  wait_window "About QUOR" gone &&
  opens xdotool mousemove 277 8 click 1 && xdotool mousemove 325 29 click 1 && browsed &&
  xdotool mousemove 9 90 click 1 && wait_until "the folder Generic list drawn" drawn 83 211 30 10 &&
  xdotool mousemove 98 216 click 1 &&
  wait_log execPlugin && wait_log execPlugin && wait_until "the Generic list drawn" drawn 300 147 200 12 &&
  shot 5-generic-list 1 &&
  xdotool mousemove 350 153 click --repeat 2 --delay 120 1 && wait_log execPlugin &&
  wait_until "the row'\''s document open" tab3 && shot 6-generic-document 2 &&
  xdotool key Escape && wait_until "the row'\''s document closed" blank 420 60 120 10 &&
  changes 405 140 45 16 xdotool mousemove 85 288 click 1 && wait_log quorscript &&
  wait_until "the panel'\''s Open drawn" drawn 405 140 45 16 && shot 7-mirevo-panel 1 &&
  xdotool mousemove 426 148 click 1 && wait_log readContentTemplateExt &&
  wait_until "the panel'\''s document open" tab3 && shot 8-mirevo-open 2 &&
  xdotool key Escape && wait_log unblock'
export E2E_EXPECT='*readTreeXml*challenge*login*readTreeXml*execPlugin*execPlugin*execPlugin*quorscript*readContentTemplateExt*unblock*logout*logout*'
# The manual went to the browser as the documents' page (the window's, not
# that of the connection dialog closed before); the declined update was
# neither staged nor installed.
export E2E_CHECK='
  if ! grep -qx "file://$PROGRAM/doc/users/core/operations/documents/index.htm" "$BROWSER_DIR/opened.txt"; then
    echo "the browser was asked for: $(cat "$BROWSER_DIR/opened.txt" 2>/dev/null)" >&2; false
  elif [ -e "$PROGRAM/Plugins/walk-update.lang" ]; then
    echo "the declined update was installed" >&2; false
  elif [ -n "$(ls -A "$WORK/home/tmp/QUOR-TEMP" 2>/dev/null)" ]; then
    echo "the declined update was staged: $(ls "$WORK/home/tmp/QUOR-TEMP")" >&2; false
  fi'
export E2E_FAILED="the plug-ins and the host were not walked to the end"
exec bash "$(dirname "${BASH_SOURCE[0]}")/../../Main/frame/login-e2e.sh" "$BUILD"
