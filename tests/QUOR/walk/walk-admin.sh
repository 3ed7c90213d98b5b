#!/usr/bin/env bash
# Administration walked in the real program as a person takes it, against the
# fake server's demo data: log in and open News; in "Users and groups" add the
# user kim in the group Editors; give Editors the right to read their own
# documents in News (the group's folder access page); add a rule to News in its
# rules dialog; read the audit log from 2020 on; rename the seed's role map and
# give its row without a group the group Editors; change admin's password and
# log in a second time with the new one; give the stored connection list a
# pass phrase, which the connection list then asks for; leave by the System
# menu. Each step is photographed
# (<build dir>/screenshots/walk-admin-<n>-<step>.png), the server's requests
# must come in order, and what the server stored is read back over the wire.
#   tests/QUOR/walk/walk-admin.sh <build dir>
# The login itself is tests/Main/frame/login-e2e.sh's.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export E2E_PICTURE=walk-admin-15-connection-list.png E2E_PICK="80 126" E2E_SETTLE=2 E2E_OWN_SHOT=1
export E2E_TOOLS="python3" E2E_SERVER_LOG=walk-admin-server.log
# Coordinates are those of the 1100x820 screen the window fills. The menus
# have no keys of their own: a click opens one, a click takes its item once it
# is open. The dialogs are placed by the program, centred over the window.
# Settings are opened in the tree, and the role maps in the list, each waited
# for on the screen: on a loaded machine a click after a fixed pause took
# another folder.
export E2E_STEPS='
  shot() { sleep "$2"; import -window root "$OUT/walk-admin-$1.png"; } &&
  menu() { opens xdotool mousemove $1 8 click 1 && xdotool mousemove $2 $3 click 1; } &&
  shot 1-news 0 &&

  menu 227 286 29 && wait_window "Users and groups" shown && shot 2-users 0.5 &&
  xdotool mousemove 301 493 click 1 && wait_window "User properties" shown && sleep 0.5 &&
  xdotool type --delay 20 kim && xdotool key Tab && xdotool type --delay 20 "Kim Lee" &&
  xdotool key Tab && xdotool type --delay 20 kimpass && xdotool key Tab && xdotool type --delay 20 kimpass &&
  xdotool mousemove 567 125 click 1 && shot 3-new-user 0.3 &&
  xdotool key Return && wait_window "User properties" gone && shot 4-user-added 0.8 &&

  xdotool mousemove 540 229 click 1 && sleep 0.3 && xdotool mousemove 504 493 click 1 &&
  wait_window "Group properties" shown && sleep 0.5 && xdotool mousemove 295 79 click 1 && sleep 0.8 &&
  xdotool mousemove 252 156 click 1 && sleep 0.4 && xdotool mousemove 698 165 click 1 && shot 5-folder-access 0.4 &&
  xdotool key Return && wait_window "Group properties" gone && sleep 0.5 &&
  xdotool key Escape && wait_window "Users and groups" gone &&

  opens xdotool mousemove 80 126 click 3 && xdotool mousemove 124 316 click 1 &&
  wait_window "Rules" shown && sleep 0.5 && xdotool mousemove 716 226 click 1 && wait_window "Rule" shown && sleep 0.4 &&
  xdotool type --delay 20 "Tell the editors" && xdotool key Tab Down Tab Tab &&
  xdotool type --delay 15 "notify(\"editors\")" && shot 6-rule 0.3 &&
  xdotool mousemove 595 471 click 1 && wait_window "Rule" gone && shot 7-rules 0.5 &&
  xdotool mousemove 631 535 click 1 && wait_window "Rules" gone &&

  menu 227 262 51 && wait_window "Event log" shown && sleep 1 &&
  xdotool mousemove 98 149 click 1 && xdotool key ctrl+a && xdotool type --delay 40 "01.01.2020 00:00" &&
  xdotool mousemove 848 148 click 1 && shot 8-audit-log 1.5 &&
  xdotool key Escape && wait_window "Event log" gone &&

  changes 60 229 120 10 xdotool mousemove 29 108 click 1 &&
  changes 258 146 300 14 xdotool mousemove 115 234 click 1 && wait_until "the role maps listed" drawn 258 148 150 10 &&
  xdotool mousemove 320 153 click --repeat 2 --delay 120 1 && wait_window "Role map" shown && sleep 0.8 &&
  xdotool type --delay 20 "Editors and reviewers" && xdotool mousemove 578 253 click 1 && sleep 0.6 &&
  xdotool mousemove 422 276 click 1 && shot 9-role-map 0.5 &&
  xdotool mousemove 780 558 click 1 && wait_window "Role map" gone && shot 10-role-maps 1 &&

  menu 227 287 73 && wait_window "Change password" shown && sleep 0.4 &&
  xdotool type --delay 20 secret7 && xdotool key Tab && xdotool type --delay 20 secret7 && shot 11-password 0.3 &&
  xdotool key Return && wait_window "Change password" gone && sleep 0.5 &&
  menu 47 97 29 && wait_window "Select connection" shown && sleep 0.3 && xdotool key Return &&
  wait_window "Log in to the server" shown && sleep 0.3 && xdotool key Tab && xdotool type --delay 20 secret7 &&
  xdotool key Return && wait_window "Log in to the server" gone && wait_log login && wait_log readTreeXml &&
  shot 12-second-login 1 &&

  menu 227 316 95 && wait_window "Connection list pass phrase" shown && sleep 0.4 &&
  xdotool type --delay 20 phrase9 && xdotool key Tab && xdotool type --delay 20 phrase9 && shot 13-pass-phrase 0.3 &&
  xdotool key Return && wait_window "Connection list pass phrase" gone && sleep 0.5 &&
  menu 47 97 29 && wait_window "Pass phrase" shown && sleep 0.4 &&
  xdotool type --delay 20 phrase9 && shot 14-pass-phrase-asked 0.3 &&
  xdotool key Return && wait_window "Select connection" shown && shot 15-connection-list 0.5 &&
  xdotool key Escape && wait_window "Select connection" gone &&
  menu 47 61 119 && sleep 2'
# The requests of the walk's saves, in order, the second login among them.
export E2E_EXPECT='challenge login readUser getMessages *readUserList*createUser*writeUser*writeRules*readLogs*readLogs*writeDocument*writeUser*challenge*login*logout*'
# What the server stored, read back over the wire as admin with the new
# password (the old one must be refused); the pass phrase's check in the
# program's profile.
export E2E_AFTER='
  ask() { python3 "'"$HERE"'/server-ask.py" "$PORT" "$@"; } &&
  ! ask admin admin readUserList 2>/dev/null &&
  users="$(ask admin secret7 readUserList)" &&
  kim="$(printf "%s" "$users" | sed -n "s|.*<_id>\([0-9]*\)</_id><_name>Kim Lee</_name><_login>kim</_login>.*|\1|p")" &&
  { [ -n "$kim" ] || { echo "no user kim: $users" >&2; false; }; } &&
  ask kim kimpass readUser id="$kim" | grep -q "<_groups>10</_groups>" &&
  { ask admin secret7 readUser id=10 | grep -Eq "<_acl>([0-9]+:[0-9]+,)*2:[0-9]+" || { echo "Editors have no right in News" >&2; false; }; } &&
  { ask admin secret7 readRules document_id=2 | grep -q "Tell the editors" || { echo "the rule was not stored" >&2; false; }; } &&
  role="$(ask admin secret7 readDocument id=1070)" &&
  { printf "%s" "$role" | grep -q "Editors and reviewers" || { echo "the role map was not renamed: $role" >&2; false; }; } &&
  { grep -q "passcheck" "$HOME_DIR/config/QUOR Solutions/QUOR.conf" || { echo "the list has no pass phrase" >&2; false; }; }'
export E2E_FAILED="the administration walk did not reach its end"
exec bash "$HERE/../../Main/frame/login-e2e.sh" "$@"
