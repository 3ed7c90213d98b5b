#!/usr/bin/env bash
# The fake server as a program writes its request log (--log) line by line as
# it acts on each request, not only when it stops, so that a walk can wait for
# a request (tests/support/wait-log.sh) instead of for a time; at the stop the
# log holds every request once, in order, in the same form.
#   log-e2e.sh BIN-DIR
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BIN="$1"
WORK="$(mktemp -d)"
SERVER_PID=""
trap '[ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null; rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

SERVER_LOG="$WORK/server.log"
"$BIN/quor-testserver" --port 0 --seed "$ROOT/testserver/seed.xml" --log "$SERVER_LOG" >"$WORK/server.out" 2>&1 &
SERVER_PID=$!
PORT=""
for _ in $(seq 1 100); do
  PORT="$(sed -n 's|^listening on http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$WORK/server.out")"
  [ -n "$PORT" ] && break
  sleep 0.1
done
[ -n "$PORT" ] || { cat "$WORK/server.out"; fail "the server did not start"; }
[ -f "$SERVER_LOG" ] && [ ! -s "$SERVER_LOG" ] || fail "no empty log once the server listens"

. "$ROOT/tests/support/wait-log.sh"
WAIT_LOG_SECONDS=20
# A request the server answers without a session, then a file: each line is
# there while the server still runs.
curl -sf --data-binary $'action=challenge\n' "http://127.0.0.1:$PORT/cgi-bin/quor/quorserver" -o /dev/null ||
  fail "challenge"
wait_log challenge || fail "the challenge was not logged while the server ran"
curl -sf "http://127.0.0.1:$PORT/pictures/blue.png" -o /dev/null || fail "picture"
wait_log "GET /pictures/blue.png" || fail "the picture was not logged while the server ran"
# A name not heard fails in time, saying what it waited for.
if WAIT_LOG_SECONDS=1 wait_log writeDocument 2>"$WORK/wait.err"; then fail "waited for a request never made"; fi
grep -q '"writeDocument"' "$WORK/wait.err" || fail "the failed wait does not name the request: $(cat "$WORK/wait.err")"
# Two requests, found in any order.
curl -sf --data-binary $'action=challenge\n' "http://127.0.0.1:$PORT/cgi-bin/quor/quorserver" -o /dev/null
curl -sf "http://127.0.0.1:$PORT/pictures/blue.png" -o /dev/null
wait_log "GET /pictures/blue.png" challenge || fail "the second pair was not logged"

kill -TERM "$SERVER_PID"
wait "$SERVER_PID" || true
SERVER_PID=""
expected=$'challenge\nGET /pictures/blue.png\nchallenge\nGET /pictures/blue.png'
[ "$(cat "$SERVER_LOG")" = "$expected" ] || fail "the log at the stop: $(cat "$SERVER_LOG")"
echo "ok"
