#!/usr/bin/env bash
# The program ended from outside, as a fatal fault or the desktop's log-out
# ends it. Logged in from a link, the program gets SIGTRAP (what the web
# engine's fatal checks end with): it ends by that signal and leaves a crash
# report. Started again from a link to "Welcome" (document 100), it says where
# the report is before anything else; logged in again, the document open in
# the editor and its title typed anew but not saved, it gets SIGTERM: it ends
# by itself with 0, and before it has ended the server has heard the
# document's lock given back and the logout, nothing written (nobody was there
# to say "save"), and the profile holds the bars the window saves when it
# closes (nothing was saved at the SIGTRAP).
# Each step is photographed (<build dir>/screenshots/walk-signals-<n>-<step>.png)
# and the server's log kept beside them (walk-signals-server.log).
#   tests/QUOR/walk/walk-signals.sh <build dir>
# The login and the checks are tests/Main/frame/login-e2e.sh's.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="$(cd "${1:?build dir}" && pwd)"
rm -f "$BUILD"/screenshots/walk-signals-*.png
export E2E_NEEDS="DLL/Vellamor.so" E2E_LINK= E2E_PICTURE=walk-signals-4-ended.png E2E_OWN_SHOT=1 E2E_SETTLE=1
export E2E_SERVER_LOG=walk-signals-server.log
# A program that has ended is gone or a zombie of the walk's shell until it is
# waited for; the wait gives its status (128 + the signal when a signal ended it).
export E2E_STEPS='
  shot() { sleep "$2"; import -window root "$OUT/walk-signals-$1.png"; } &&
  state="${XDG_STATE_HOME:-$HOME/.local/state}" && profile="$XDG_CONFIG_HOME/QUOR Solutions/QUOR.conf" &&
  ended() { [ ! -e "/proc/$pid" ] || grep -q "^[0-9]* (.*) Z" "/proc/$pid/stat"; } &&
  ends_with() { local deadline=$((SECONDS + 60)) code=0;
    while ! ended; do [ "$SECONDS" -lt "$deadline" ] || { echo "the program did not end after $1" >&2; return 1; };
      sleep 0.1; done;
    wait "$pid" || code=$?; trace "the program ended with $code after $1";
    [ "$code" = "$2" ] || { echo "the program ended with $code after $1, not $2" >&2; return 1; }; } &&
  restart() { "$PROGRAM/QUOR" "${LINK}id=100" >>"$WORK/quor.out" 2>&1 & pid=$!; } &&
  white() { [ "$(pixel "$1" "$2")" = "#FFFFFF" ]; } &&
  editor() { drawn 225 60 100 10 && white 900 178; } &&
  tree() { wait_until "the tree drawn" drawn 30 84 60 12; } &&
  tree && shot 1-logged-in 0.5 &&
  kill -TRAP "$pid" && ends_with SIGTRAP 133 &&
  report="$(ls -t "$state"/QUOR/crash/crash-*.txt | head -1)" &&
  grep -q "caused a Breakpoint (SIGTRAP, SI_USER (sent by kill))" "$report" &&
  grep -q "SIGTRAP; crash report written to $report" "$WORK/quor.out" &&
  ! grep -q "^\[CommandBars\]" "$profile" &&
  restart &&
  wait_window QUOR shown && wait_focus QUOR && shot 2-report-told 0.5 &&
  xdotool key Return && wait_window QUOR gone &&
  wait_window "Log in to the server" shown && log_in && wait_log readContentTemplateExt &&
  wait_until "the editor drawn" editor && xdotool mousemove 300 178 click 1 && xdotool key ctrl+a &&
  xdotool type --delay 30 "Never saved" && xdotool mousemove 600 600 && shot 3-typed 0.5 &&
  log_mark && kill -TERM "$pid" && ends_with SIGTERM 0 &&
  { [ -n "$(log_line_of unblock)" ] && [ -n "$(log_line_of logout)" ] ||
    { echo "the program ended before the server heard the lock given back and the logout" >&2; false; }; } &&
  { [ -z "$(log_line_of writeDocument)" ] || { echo "the unsaved title was written" >&2; false; }; } &&
  { grep -q "^\[CommandBars\]" "$profile" || { echo "the program ended with no bars saved" >&2; false; }; } &&
  grep -q "SIGTERM: ending in order" "$WORK/quor.out" &&
  ! grep -q "^writeDocument$" "$SERVER_LOG" &&
  shot 4-ended 0.5'
# The first login, its session never ended (SIGTRAP); the second login, the
# document read with its lock, and at SIGTERM the lock given back and the
# logout: one logout in all, nothing written.
export E2E_EXPECT='challenge login readUser getMessages *challenge login readUser getMessages *readContentTemplateExt*unblock*logout*'
export E2E_CHECK='[ "$(grep -c "^logout$" "$WORK/server.log")" = 1 ] || { echo "not one logout" >&2; false; }'
export E2E_FAILED="the program ended by a signal did not leave its report or end in order"
exec bash "$HERE/../../Main/frame/login-e2e.sh" "$@"
