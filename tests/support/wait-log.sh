# Waiting for the fake server's request log instead of for a time: the server
# (quor-testserver --log FILE) writes each request's line ("login",
# "writeDocument", "GET /pictures/blue.png") once it has acted on it.
# Sourced by the walks' scripts; SERVER_LOG names the log file.
#   log_mark            from now on, only lines after the log's present end count
#   wait_log ACTION [SECONDS]
#                       waits until a line after the mark is exactly ACTION (a
#                       basic regular expression: "GET /pictures/.*"), then
#                       moves the mark past it: waits in a row find requests in
#                       that order. Fails after SECONDS (WAIT_LOG_SECONDS, else
#                       60) saying what it waited for and what the server heard.
LOG_MARK=0

log_mark() {
  LOG_MARK="$(wc -l <"$SERVER_LOG" 2>/dev/null || echo 0)"
}

wait_log() {
  local action="$1" seconds="${2:-${WAIT_LOG_SECONDS:-60}}" line=""
  local deadline=$((SECONDS + seconds))
  while :; do
    line="$(tail -n "+$((LOG_MARK + 1))" "$SERVER_LOG" 2>/dev/null | grep -n -x -m1 -- "$action" | cut -d: -f1)"
    if [ -n "$line" ]; then
      LOG_MARK=$((LOG_MARK + line))
      return 0
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      {
        echo "wait_log: the server did not hear \"$action\" within ${seconds}s; after line $LOG_MARK of $SERVER_LOG it heard:"
        tail -n "+$((LOG_MARK + 1))" "$SERVER_LOG" 2>/dev/null | grep -v '^keepAlive$' | tr '\n' ' '
        echo
      } >&2
      return 1
    fi
    sleep 0.1
  done
}
