#!/usr/bin/env bash
# The real program started with a "quor:" link to the HTML field demo
# (document 620 of the fake server): after the login the document opens in
# the content editor; a click into the HTML field's page, a word typed, Save.
# The editor with the field and its toolbar is photographed, and the fake
# server's document must then hold the word (read back over the wire).
#   tests/Vellamor/htmlfield-e2e.sh <build dir>
#   picture: <build dir>/screenshots/htmlfield-editor.png
# The walk itself is tests/Main/frame/login-e2e.sh's.
set -euo pipefail
WORD="Quagga$RANDOM"
export E2E_LINK=id=620 E2E_PICTURE=htmlfield-editor.png E2E_NEEDS=DLL/Vellamor.so E2E_OWN_SHOT=1
export E2E_TOOLS="curl bzip2"
# Into the field's page once it shows its first line, to its start once it
# takes the caret (the editor's layout on this screen), then the word, which
# must be drawn whole (the line's rest moved right of the caret) before Save,
# the editor's button; a refused save is made again (htmlfield-steps.sh).
export E2E_STEPS="
  . '$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/htmlfield-steps.sh' &&
  wait_until 'the field shows its first line' drawn 14 274 400 14 &&
  caret_into_field ${FIELD_X:-500} ${FIELD_Y:-420} &&
  changes 300 274 300 14 xdotool type --delay 30 '$WORD ' &&
  wait_until 'the typed word drawn whole' settled 300 274 300 14 && import -window root \"\$SHOT\" &&
  save_until_written ${SAVE_X:-885} ${SAVE_Y:-749}"
# The server's copy of the document, read over the wire as a logged-in user.
export E2E_AFTER="
  python3 '$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../QUOR/walk/server-ask.py' \"\$PORT\" admin admin readDocument id=620 >\"\$WORK/reply\" &&
  python3 '$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/document-holds.py' \"\$WORK/reply\" '$WORD'"
export E2E_EXPECT="challenge login readUser getMessages *readContentTemplateExt*writeDocument*"
export E2E_FAILED="the link did not reach the editor"
exec bash "$(dirname "${BASH_SOURCE[0]}")/../Main/frame/login-e2e.sh" "$@"
