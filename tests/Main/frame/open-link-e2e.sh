#!/usr/bin/env bash
# The real program started with a "quor:" link that names document 100 of the
# fake server: after the login (answered with keys) the document opens in the
# content editor over the connection window, which is photographed. The
# server's log must show the login, the editor's read of the document and, as
# the program ends, the lock given back and the logout.
#   tests/Main/frame/open-link-e2e.sh <build dir>
#   picture: <build dir>/screenshots/open-link-editor.png
# The walk itself is tests/Main/frame/login-e2e.sh's.
set -euo pipefail
export E2E_LINK=id=100 E2E_PICTURE=open-link-editor.png E2E_NEEDS=DLL/Vellamor.so
export E2E_EXPECT="challenge login readUser getMessages *readContentTemplateExt*logout*"
export E2E_FAILED="the link did not reach the editor"
exec bash "$(dirname "${BASH_SOURCE[0]}")/login-e2e.sh" "$@"
