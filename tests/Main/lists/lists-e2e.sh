#!/usr/bin/env bash
# The real program with its real modules logs in to the fake content server on
# a virtual X screen (keys answer the connection list and the login dialog),
# opens the site's folder and picks News: its documents are listed in the
# grid. The window is photographed, the program is ended with Alt+F4, and the
# server's log must show the list's requests: the template's header, then the
# first page of 500.
#   tests/Main/lists/lists-e2e.sh <build dir>
#   picture: <build dir>/screenshots/news-list.png
# The walk itself is the login's (tests/Main/frame/login-e2e.sh).
set -euo pipefail
export E2E_PICTURE=news-list.png E2E_PICK="80 126"
# The list's request runs on a worker; the rows come after.
export E2E_SETTLE=2
export E2E_EXPECT='*readGridXml readGridXml *logout*'
export E2E_FAILED="the window did not show the list"
exec bash "$(dirname "${BASH_SOURCE[0]}")/../frame/login-e2e.sh" "$@"
