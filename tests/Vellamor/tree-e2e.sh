#!/usr/bin/env bash
# The real program started with a "quor:" link that names document 650 of the
# fake server (the tree field demo of the Forms folder): after the login
# (answered with keys) the document opens in the content editor, whose tree
# fields show the site's folders; the picture is taken, then the user moves
# to the first tree, chooses the next node with the keyboard and saves and
# closes with Ctrl+Enter. The server's log must show the editor's read of the
# document and the document written.
#   tests/Vellamor/tree-e2e.sh <build dir>
#   picture: <build dir>/screenshots/tree-field-client.png
# The walk itself is tests/Main/frame/login-e2e.sh's.
set -euo pipefail
export E2E_LINK=id=650 E2E_PICTURE=tree-field-client.png E2E_NEEDS=DLL/Vellamor.so E2E_OWN_SHOT=1
# Photographed first; from the title to the first tree, the next node, saved
# and closed; the status dialog a saved document's closing offers is left
# with Escape.
export E2E_STEPS='import -window root "$SHOT" &&
  xdotool key Tab && sleep 0.3 && xdotool key Down && sleep 0.3 && xdotool key ctrl+Return && wait_log writeDocument && sleep 0.5 &&
  xdotool key Escape && sleep 1'
export E2E_EXPECT="challenge login readUser getMessages *readContentTemplateExt*writeDocument*logout*"
export E2E_FAILED="the link did not reach the editor"
exec bash "$(dirname "${BASH_SOURCE[0]}")/../Main/frame/login-e2e.sh" "$@"
