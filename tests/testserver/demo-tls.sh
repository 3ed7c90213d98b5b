#!/usr/bin/env bash
# The demo as scripts/run.sh starts it: the fake server listens with TLS too,
# the seeded connection goes over TLS and names the server's certificate, and
# with that certificate the demo's https picture arrives (before, the server
# had no TLS port and the picture's address stayed "${https}/...").
#   demo-tls.sh BIN-DIR
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BIN="$1"
WORK="$(mktemp -d)"
SERVER_PID=""
trap '[ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null; rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

read -r PORT TLS_PORT < <(python3 -c 'import socket
s=[socket.socket() for _ in range(2)]
[x.bind(("127.0.0.1",0)) for x in s]
print(*[x.getsockname()[1] for x in s])')
mkdir -p "$WORK/cert"
bash "$ROOT/scripts/demo-server.sh" "$BIN" "$PORT" "$TLS_PORT" "$WORK/cert" >"$WORK/server.out" 2>&1 &
SERVER_PID=$!
for _ in $(seq 1 100); do
  grep -q "listening on https://" "$WORK/server.out" && break
  sleep 0.1
done
grep -q "listening on https://127.0.0.1:$TLS_PORT" "$WORK/server.out" || { cat "$WORK/server.out"; fail "no TLS port"; }
CERT="$WORK/cert/quor-test-cert.pem"
[ -f "$CERT" ] || fail "no certificate in the folder given"

# The seeded connection: over TLS, trusting that certificate.
bash "$ROOT/scripts/demo-seed.sh" --https "$CERT" "$TLS_PORT" admin "$WORK/QUOR.data"
seed="$(iconv -f UTF-16LE -t UTF-8 "$WORK/QUOR.data")"
grep -q "&lt;host&gt;https://127.0.0.1:$TLS_PORT&lt;/host&gt;" <<<"$seed" || fail "host: $seed"
grep -q "&lt;certfile&gt;$CERT&lt;/certfile&gt;" <<<"$seed" || fail "certfile: $seed"
# Without --https the seed stays as it was: plain HTTP, no certificate.
bash "$ROOT/scripts/demo-seed.sh" "$PORT" admin "$WORK/plain.data"
plain="$(iconv -f UTF-16LE -t UTF-8 "$WORK/plain.data")"
grep -q "&lt;host&gt;127.0.0.1:$PORT&lt;/host&gt;" <<<"$plain" || fail "plain host: $plain"
! grep -q certfile <<<"$plain" || fail "plain certfile: $plain"

# The https picture, verified against that certificate and nothing else.
curl -sf --cacert "$CERT" -o "$WORK/blue.png" "https://127.0.0.1:$TLS_PORT/pictures/blue.png" || fail "https picture"
[ "$(head -c 4 "$WORK/blue.png" | xxd -p)" = 89504e47 ] || fail "not a PNG"
! curl -sf --cacert /dev/null "https://127.0.0.1:$TLS_PORT/pictures/blue.png" -o /dev/null 2>/dev/null \
  || fail "trusted without the certificate"
echo "ok"
