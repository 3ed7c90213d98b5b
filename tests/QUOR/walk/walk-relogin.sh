#!/usr/bin/env bash
# An editor left open past the server's idle time, as a person leaves one
# over lunch, and the same user at another machine working on the same
# document meanwhile: the fake server runs with "--idle 20" (a session key
# unused for 20 s expires). The "Welcome" article (document 100) opens from a
# "quor:" link, its title is typed anew, the walk waits past the idle time;
# meanwhile a second user who opens the document is still told the admin
# edits it. Ctrl+S: the save's check meets the expired key, the client logs
# in again, gives the old lock back, takes the document anew under the new
# key, finds nothing changed meanwhile and writes it — no box, and the server
# holds the new title. The title is typed once more and saved again (the
# server's copy read, then written), and the second user is still kept out
# in the admin's name.
# With the key alive, the admin at another machine forces the lock off and
# puts the document into the recycle bin: the next save reads the server's
# copy and writes nothing, the box "Changed on the server" says it was moved,
# Return (Cancel) keeps the text. Restored from the recycle bin as it was, the
# next Ctrl+S takes the document and writes the title. The admin elsewhere
# forces the lock off again and writes another title: the next save writes
# nothing, the box names the title, the server keeps the other title and the
# editor what was typed; Cancel, then another Ctrl+S checks again and shows
# the box again, where Overwrite writes the typed title.
# Then the walk waits past the idle time again, and the admin at another
# machine takes the document, writes a new title and gives it back. The title
# is typed anew and saved: the client logs in again, takes the document anew
# and finds the other title — nothing is written, the box says why, the
# server keeps the other title and the editor still shows what was typed.
# The editor is closed with its Close button, answering No to saving:
# nothing written, no lock left to give back.
# Each step is photographed (<build dir>/screenshots/walk-relogin-<n>-<step>.png)
# and the server's log kept beside them (walk-relogin-server.log).
#   tests/QUOR/walk/walk-relogin.sh <build dir>
# The login and the checks are tests/Main/frame/login-e2e.sh's.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="$(cd "${1:?build dir}" && pwd)"
rm -f "$BUILD"/screenshots/walk-relogin-*.png
export E2E_LINK=id=100 E2E_PICTURE=walk-relogin-16-closed.png E2E_NEEDS="DLL/Vellamor.so" E2E_OWN_SHOT=1
export E2E_TOOLS="python3 compare" E2E_SETTLE=2 E2E_SERVER_LOG=walk-relogin-server.log E2E_SERVER_ARGS="--idle 20"
# The title field lies at y 170–188 of the editor on the 1100x820 screen; the
# editor is open once the window has its tab (its name drawn at 225 60) and
# the title field (white) fills its place. The idle wait lets the client's
# next keep-alive come (every 54 s; one that finds the key gone logs in again
# and takes the document anew), then waits until the server has heard nothing
# for longer than the idle time: the key is surely gone, and the save that
# follows meets it before the next keep-alive could log in for it (the save
# is due within 30 s of the wait's end, which a loaded machine keeps to; an
# idle wait that merely ended some time after a keep-alive let the next one
# log in first). The second user asks the server itself (server-ask.py,
# refused: exit 1, the server's words on stderr).
export E2E_STEPS='
  shot() { sleep "$2"; import -window root "$OUT/walk-relogin-$1.png"; } &&
  white() { [ "$(import -window root -crop 1x1+"$1"+"$2" -depth 8 txt:- | grep -o "#[0-9A-F]\{6\}" | head -1)" = "#FFFFFF" ]; } &&
  editor() { drawn 225 60 100 10 && white 900 178; } &&
  ask() { python3 "$ROOT/tests/QUOR/walk/server-ask.py" "$PORT" "$@"; } &&
  kept_out() { ! ask editor editor readContentTemplateExt id=100 >/dev/null 2>"$WORK/other.err" &&
    grep -q "The document is being edited by Administrator (admin)." "$WORK/other.err" ||
    { echo "the second user was not kept out in the admin'\''s name: $(cat "$WORK/other.err")" >&2; return 1; }; } &&
  title_is() { ask admin admin readDocument id=100 >"$WORK/stored" &&
    grep -q "<title>$1</title>" "$WORK/stored" || { echo "the server holds: $(cat "$WORK/stored")" >&2; return 1; }; } &&
  idle_past() { local from heard now changed=$SECONDS began=$SECONDS alive=""; from="$(wc -l <"$SERVER_LOG")"; heard=$from;
    until [ -n "$alive" ] && [ $((SECONDS - changed)) -ge 24 ]; do
      [ $((SECONDS - began)) -lt 240 ] || { echo "no keep-alive followed by a quiet spell of the idle time" >&2; return 1; };
      sleep 0.5; now="$(wc -l <"$SERVER_LOG")"; [ "$now" = "$heard" ] && continue;
      heard=$now changed=$SECONDS;
      [ -n "$alive" ] || ! tail -n "+$((from + 1))" "$SERVER_LOG" | grep -qx keepAlive || alive=1; done;
    trace "a keep-alive, then quiet for the idle time"; } &&
  title_shown() { import -window root -crop 400x14+14+172 +repage "$WORK/$1.png"; } &&
  same_title() { [ "$(compare -metric AE -fuzz 20% "$WORK/$1.png" "$WORK/$2.png" null: 2>&1 | cut -d" " -f1)" -lt 40 ] ||
    { echo "the title field shows something else than was typed" >&2; return 1; }; } &&
  box_shown() { wait_window "Changed on the server" shown && wait_focus "Changed on the server"; } &&
  box_gone() { wait_window "Changed on the server" gone; } &&
  nothing_written() { ! tail -n "+$((LOG_MARK + 1))" "$SERVER_LOG" | grep -qx writeDocument ||
    { echo "a save that showed the box wrote the document" >&2; return 1; }; } &&
  wait_until "the editor drawn" editor && shot 1-opened 1 &&
  xdotool mousemove 300 178 click 1 && xdotool key ctrl+a &&
  xdotool type --delay 30 "Typed before lunch" && xdotool mousemove 600 600 && shot 2-typed 0.5 &&
  idle_past && kept_out && shot 3-key-expired 0 &&
  xdotool mousemove 300 178 click 1 && log_mark && xdotool key ctrl+s &&
  wait_log readDocument && wait_log login && wait_log unblock && wait_log readContentTemplateExt &&
  wait_log readDocument && wait_log writeDocument && xdotool mousemove 600 600 &&
  shot 4-saved-after-the-key-expired 1 && title_is "Typed before lunch" &&
  xdotool mousemove 300 178 click 1 && xdotool key ctrl+a && xdotool type --delay 30 "Saved again" &&
  log_mark && xdotool key ctrl+s && wait_log readDocument writeDocument && xdotool mousemove 600 600 &&
  shot 5-saved-again 1 && title_is "Saved again" && kept_out &&
  ask admin admin forceUnblockDocument id=100 -- deleteDocument id=100 target=recyclebin >/dev/null &&
  xdotool mousemove 300 178 click 1 && xdotool key ctrl+a && xdotool type --delay 30 "Typed while binned" &&
  xdotool mousemove 600 600 && log_mark && xdotool key ctrl+s && wait_log readDocument unblock && box_shown &&
  shot 6-in-the-recycle-bin 1 && title_is "Saved again" && xdotool key Return && box_gone && nothing_written &&
  ask admin admin undeleteDocument id=100 >/dev/null &&
  xdotool mousemove 300 178 click 1 && log_mark && xdotool key ctrl+s &&
  wait_log readContentTemplateExt readDocument writeDocument && xdotool mousemove 600 600 &&
  shot 7-restored-and-saved 1 && title_is "Typed while binned" &&
  ask admin admin forceUnblockDocument id=100 -- readContentTemplateExt id=100 -- writeDocument id=100 \
    "payload=<root><_id>100</_id><title>Written elsewhere</title></root>" -- unblock id=100 blockId=@blockId >/dev/null &&
  title_is "Written elsewhere" &&
  xdotool mousemove 300 178 click 1 && xdotool key ctrl+a && xdotool type --delay 30 "Typed with the key alive" &&
  xdotool mousemove 600 600 && sleep 0.5 && title_shown typed-alive && log_mark && xdotool key ctrl+s &&
  wait_log readDocument unblock && box_shown && shot 8-changed-with-the-key-alive 1 &&
  title_is "Written elsewhere" && xdotool key Return && box_gone && nothing_written &&
  xdotool mousemove 600 600 && shot 9-text-kept 1 && title_shown kept-alive && same_title typed-alive kept-alive &&
  xdotool mousemove 300 178 click 1 && log_mark && xdotool key ctrl+s &&
  wait_log readContentTemplateExt readDocument unblock && box_shown && nothing_written &&
  xdotool key shift+Tab shift+Tab && shot 10-overwrite-chosen 0.5 && xdotool key Return && box_gone &&
  wait_log readContentTemplateExt writeDocument && xdotool mousemove 600 600 && shot 11-overwritten 1 &&
  title_is "Typed with the key alive" &&
  idle_past && ask admin admin readContentTemplateExt id=100 -- writeDocument id=100 \
    "payload=<root><_id>100</_id><title>Written elsewhere</title></root>" -- unblock id=100 blockId=@blockId >/dev/null &&
  title_is "Written elsewhere" && shot 12-written-elsewhere 0 &&
  xdotool mousemove 300 178 click 1 && xdotool key ctrl+a && xdotool type --delay 30 "Typed after lunch" &&
  xdotool mousemove 600 600 && sleep 0.5 && title_shown typed && log_mark && xdotool key ctrl+s &&
  wait_log readDocument && wait_log login && wait_log unblock && wait_log readContentTemplateExt &&
  wait_log readDocument && wait_log unblock && box_shown && shot 13-changed-meanwhile 1 &&
  title_is "Written elsewhere" && xdotool key Return && box_gone && xdotool mousemove 600 600 &&
  shot 14-text-kept 1 && title_shown kept && same_title typed kept &&
  log_mark && xdotool mousemove 975 749 click 1 && wait_window "Closing the document" shown &&
  shot 15-close-asked 0.5 && xdotool key Tab Return && wait_window "Closing the document" gone &&
  xdotool mousemove 600 600 && shot 16-closed 1 && title_is "Written elsewhere" &&
  ! tail -n "+$((LOG_MARK + 1))" "$SERVER_LOG" | grep -qx -e writeDocument -e unblock'
# The form read with its lock and where the document stands; the save's check
# meeting the expired key: the login (the check is not repeated under the new
# key, which the lock does not know), the old lock given back, the document
# taken anew (its form and record) and written; the server asked for the
# title; the second save, a check and a write. The other machine's forced
# unblock and move to the recycle bin; the save's check, the lock given back
# (nothing written); the restore; the next save taking the document and
# writing. The other machine's forced unblock, take, write and unblock; the
# save's check, the lock given back; the next save taking the document to
# check it and giving it back; Overwrite taking it and writing. The other
# machine's take, write and unblock after the idle time; the save's check
# meeting the expired key again: the login, the old lock given back, the
# document taken anew, found changed and its new lock given back at once —
# nothing written; the close writes nothing and has no lock to give back.
export E2E_EXPECT='challenge login readUser getMessages *readContentTemplateExt readDocument*readDocument challenge login unblock readContentTemplateExt readDocument writeDocument challenge login readDocument readDocument writeDocument *challenge login forceUnblockDocument deleteDocument readDocument unblock *challenge login undeleteDocument readContentTemplateExt readDocument writeDocument *challenge login forceUnblockDocument readContentTemplateExt writeDocument unblock *readDocument unblock *readContentTemplateExt readDocument unblock readContentTemplateExt writeDocument *challenge login readContentTemplateExt writeDocument unblock*readDocument challenge login unblock readContentTemplateExt readDocument unblock*logout*'

export E2E_FAILED="the editor left open past the idle time did not save as the walk expects"
exec bash "$HERE/../../Main/frame/login-e2e.sh" "$@"
