#!/usr/bin/env bash
# Writes the seed of a program's local settings (the file "<program>.data"
# beside it, UTF-16 little-endian) with one stored connection to a content
# server on 127.0.0.1, so the connection list offers it at the first start.
# With a second port, a second stored connection to a server there follows.
# With --https, the connections go over TLS and trust the certificate in
# CERT-FILE (the fake server's own, self-signed).
#   scripts/demo-seed.sh [--https CERT-FILE] PORT LOGIN OUTPUT-FILE [PORT2]
set -euo pipefail
scheme="" cert=""
if [ "${1:-}" = --https ]; then
  scheme="https://" cert="$2"
  shift 2
fi
port="$1" login="$2" out="$3" port2="${4:-}"
# One stored connection: its server's port and its id.
one() {
  printf '<session><host>%s127.0.0.1:%s</host><path>/cgi-bin/quor/quorserver</path>' "$scheme" "$1"
  printf '<login>%s</login><password></password><rememberpass></rememberpass><id>%s</id>' "$login" "$2"
  [ -z "$cert" ] || printf '<certfile>%s</certfile>' "$cert"
  printf '</session>'
}
session="<sessions>$(one "$port" 00000000-0000-4000-8000-00000000d3e0)"
[ -z "$port2" ] || session+="$(one "$port2" 00000000-0000-4000-8000-00000000d3e1)"
session+="</sessions>"
escaped="$(printf '%s' "$session" | sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g')"
printf '<config><connections>%s</connections><connectionCurrent>0</connectionCurrent></config>' "$escaped" \
  | iconv -f UTF-8 -t UTF-16LE > "$out"
