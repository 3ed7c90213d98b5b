#!/usr/bin/env bash
# A second program instance hands its "quor:" link to the running one: the
# program is started with a link that names the fake server's connection but
# no document, and logs in (answered with keys); then a second instance is
# started with a link to document 100 of that host. It must end at once, and
# the running program must show the document in the content editor, which is
# photographed. The server's log must show one login only, the editor's read
# of the document and, as the program ends, the lock given back and the logout.
#   tests/Main/frame/link-handover-e2e.sh <build dir>
#   picture: <build dir>/screenshots/link-handover-editor.png
# The walk itself is tests/Main/frame/login-e2e.sh's.
set -euo pipefail
export E2E_LINK="" E2E_PICTURE=link-handover-editor.png E2E_NEEDS=DLL/Vellamor.so E2E_SETTLE=2
# The second instance hands its link over and ends without a window; then
# the editor with the document's form.
export E2E_STEPS='
  "$PROGRAM/QUOR" "${LINK}id=100" >"$WORK/second.out" 2>&1 &
  second=$!
  ended=no
  for _ in $(seq 1 100); do kill -0 "$second" 2>/dev/null || { ended=yes; break; }; sleep 0.1; done
  if [ "$ended" = yes ] && wait "$second"; then
    echo "the second instance ended with 0"
    sleep 3
  else
    echo "the second instance did not end as it should" >&2
    kill "$second" 2>/dev/null
    false
  fi'
export E2E_EXPECT="challenge login readUser getMessages *readContentTemplateExt*unblock*logout*"
export E2E_CHECK='
  logins="$(grep -c "^login\$" "$WORK/server.log" || true)"
  [ "$logins" = 1 ] || { echo "expected one login, got $logins" >&2; false; }'
export E2E_FAILED="the handed-over link did not reach the editor"
exec bash "$(dirname "${BASH_SOURCE[0]}")/login-e2e.sh" "$@"
