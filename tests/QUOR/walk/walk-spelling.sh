#!/usr/bin/env bash
# The spelling checker in the running client, as a person meets it: the
# "Welcome" article (document 100) opens from a "quor:" link, its title is
# typed anew as "Thiss is a tesst and проверка оршибки" (a Russian layout
# beside the English one, as a bilingual user has it) and the misspelled
# words are underlined, the right ones not. A right click on "tesst" offers
# the dictionary's suggestions and the second, "test", replaces it; a right
# click on "оршибки" and "Add to dictionary" (its key, d) take its underline
# away. The document is saved and closed ("Save and close", the status left
# as it is), the program ends and starts again:
# the title shows "оршибки" still not underlined and "Thiss" still
# underlined. Each step is photographed
# (<build dir>/screenshots/walk-spelling-<n>-<step>.png); the server must then
# hold the corrected title and the user's word list the added word.
#   tests/QUOR/walk/walk-spelling.sh <build dir>
# Skipped without Debian's Russian and English dictionaries.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
for f in ru_RU.aff ru_RU.dic en_US.aff en_US.dic; do
  [ -f "/usr/share/hunspell/$f" ] || { echo "/usr/share/hunspell/$f is not installed: skipped"; exit 77; }
done
command -v setxkbmap >/dev/null || { echo "setxkbmap is not installed: skipped"; exit 77; }
export E2E_LINK=id=100 E2E_PICTURE=walk-spelling-7-restarted.png E2E_NEEDS="DLL/Vellamor.so DLL/Spellcheck.so"
export E2E_OWN_SHOT=1 E2E_TOOLS="python3" E2E_SETTLE=2 E2E_SERVER_LOG=walk-spelling-server.log
# The title field lies at y 170–188 of the editor on the 1100x820 screen,
# its text from x 15 on; the words' places are those of the DejaVu Sans of
# the field ("Thiss" 15–50, "tesst" 83–115, "проверка" 150–215, "оршибки"
# 225–290 as typed). The checks read the photograph just taken.
export E2E_STEPS='
  shot() { sleep "$2"; LAST="$OUT/walk-spelling-$1.png"; import -window root "$LAST"; } &&
  red() { convert "$LAST" -crop "$(($2 - $1))x14+$1+180" -depth 8 txt:- | grep -c "#FF0000" || true; } &&
  underlined() { [ "$(red "$1" "$2")" -gt 0 ] || { echo "nothing underlined in $1-$2" >&2; return 1; }; } &&
  clean() { [ "$(red "$1" "$2")" -eq 0 ] || { echo "underlined in $1-$2" >&2; return 1; }; } &&
  white() { [ "$(import -window root -crop 1x1+"$1"+"$2" -depth 8 txt:- | grep -o "#[0-9A-F]\{6\}" | head -1)" = "#FFFFFF" ]; } &&
  editor() { for _ in $(seq 1 100); do white 900 178 && return 0; sleep 0.2; done; return 1; } &&
  setxkbmap -layout us,ru && editor && sleep 1 &&
  xdotool mousemove 300 178 click 1 && xdotool key ctrl+a &&
  xdotool type --delay 40 "Thiss is a tesst and проверка оршибки" && xdotool mousemove 600 600 && shot 1-typed 1 &&
  underlined 15 50 && underlined 83 115 && underlined 225 290 && clean 55 80 && clean 120 215 &&
  xdotool mousemove 100 178 click 3 && shot 2-suggestions 0.8 && xdotool key Down Down Return && sleep 0.5 &&
  xdotool mousemove 600 600 && shot 3-replaced 0.8 && clean 80 215 && underlined 215 285 &&
  xdotool mousemove 250 178 click 3 && shot 4-add-menu 0.8 && xdotool key d && sleep 0.5 &&
  xdotool mousemove 600 600 && shot 5-added 0.8 && underlined 15 50 && clean 60 400 &&
  xdotool mousemove 767 749 click 1 && wait_log writeDocument && wait_window "Change status" shown && sleep 0.3 &&
  xdotool key Return && shot 6-saved 1 &&
  xdotool key alt+F4 && for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done &&
  ! kill -0 "$pid" 2>/dev/null &&
  { "$PROGRAM/QUOR" "$LINK" >"$WORK/quor2.out" 2>&1 & pid=$!; } &&
  wait_window "Log in to the server" shown && log_in && editor && xdotool key End && xdotool mousemove 600 600 &&
  shot 7-restarted 1.5 && underlined 15 50 && clean 60 400'
# The first run loads the form and saves the title; the second logs in again.
export E2E_EXPECT='challenge login readUser getMessages *readContentTemplateExt*writeDocument*challenge login readUser getMessages *readContentTemplateExt*'
export E2E_AFTER="
  python3 '$HERE/server-ask.py' \"\$PORT\" admin admin readDocument id=100 >\"\$WORK/reply\" &&
  grep -q 'Thiss is a test and проверка оршибки' \"\$WORK/reply\" &&
  grep -qx 'оршибки' \"\$WORK/home/config/QUOR Solutions/QUOR-words.txt\""
export E2E_FAILED="the misspelled words were not underlined, replaced and kept as the walk expects"
exec bash "$HERE/../../Main/frame/login-e2e.sh" "$@"
