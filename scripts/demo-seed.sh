#!/usr/bin/env bash
# Writes the seed of a program's local settings (the file "<program>.data"
# beside it, UTF-16 little-endian) with one stored connection to a content
# server on 127.0.0.1, so the connection list offers it at the first start.
# With a second port, a second stored connection to a server there follows.
#   scripts/demo-seed.sh PORT LOGIN OUTPUT-FILE [PORT2]
set -euo pipefail
port="$1" login="$2" out="$3" port2="${4:-}"
# One stored connection: its server's port and its id.
one() {
  printf '<session><host>127.0.0.1:%s</host><path>/cgi-bin/quor/quorserver</path>' "$1"
  printf '<login>%s</login><password></password><rememberpass></rememberpass><id>%s</id></session>' "$login" "$2"
}
session="<sessions>$(one "$port" 00000000-0000-4000-8000-00000000d3e0)"
[ -z "$port2" ] || session+="$(one "$port2" 00000000-0000-4000-8000-00000000d3e1)"
session+="</sessions>"
escaped="$(printf '%s' "$session" | sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g')"
printf '<config><connections>%s</connections><connectionCurrent>0</connectionCurrent></config>' "$escaped" \
  | iconv -f UTF-8 -t UTF-16LE > "$out"
