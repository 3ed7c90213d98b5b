#!/usr/bin/env bash
# The real program opens the fake server's choice demo (document 610) from a
# "quor:" link; in the content editor the drop-down list "colour" has the
# focus, and the Down key chooses its next entry. That one change must send
# one script to the server (the dependent list's items), and the list shows
# the new lines with its chosen values kept; the editor is photographed.
# Loading the form sends no script.
#   tests/Vellamor/choice-e2e.sh <build dir>
#   picture: <build dir>/screenshots/choice-editor.png
# The walk itself is tests/Main/frame/login-e2e.sh's.
set -euo pipefail
export E2E_LINK=id=610 E2E_PICTURE=choice-editor.png E2E_NEEDS=DLL/Vellamor.so
# The script's answer, the list's new lines.
export E2E_STEPS='xdotool key Down && sleep 2'
export E2E_EXPECT='*readContentTemplateExt*'
# After the form was read: exactly one script, from the one change.
export E2E_CHECK='
  after="$(sed -n "/^readContentTemplateExt\$/,\$p" "$WORK/server.log" | grep -c "^quorscript\$" || true)"
  [ "$after" = 1 ] || { echo "scripts after the form was read: $after (expected 1)" >&2; false; }'
export E2E_FAILED="the editor did not open the choice demo"
exec bash "$(dirname "${BASH_SOURCE[0]}")/../Main/frame/login-e2e.sh" "$@"
