#!/usr/bin/env bash
# Writes the seed of a program's local settings (the file "<program>.data"
# beside it, UTF-16 little-endian) with one stored connection to a content
# server on 127.0.0.1, so the connection list offers it at the first start.
#   scripts/demo-seed.sh PORT LOGIN OUTPUT-FILE
set -euo pipefail
port="$1" login="$2" out="$3"
session="<sessions><session><host>127.0.0.1:${port}</host><path>/cgi-bin/quor/quorserver</path>"
session+="<login>${login}</login><password></password><rememberpass></rememberpass>"
session+="<id>00000000-0000-4000-8000-00000000d3e0</id></session></sessions>"
escaped="$(printf '%s' "$session" | sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g')"
printf '<config><connections>%s</connections><connectionCurrent>0</connectionCurrent></config>' "$escaped" \
  | iconv -f UTF-8 -t UTF-16LE > "$out"
