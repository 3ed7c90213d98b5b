# Waiting for the fake server's request log instead of for a time: the server
# (quor-testserver --log FILE) writes each request's line ("login",
# "writeDocument", "GET /pictures/blue.png") once it has acted on it.
# Sourced by the walks' scripts; SERVER_LOG names the log file.
#   log_mark            from now on, only lines after the log's present end count
#   wait_log ACTION...  waits until, after the mark, a line is exactly each
#                       ACTION (a basic regular expression: "GET /pictures/.*";
#                       several: in any order), then moves the mark past the
#                       last of them: waits in a row find requests in that
#                       order. Fails after WAIT_LOG_SECONDS (default 60) saying
#                       what it waited for and what the server heard.
LOG_MARK=0

log_mark() {
  LOG_MARK="$(wc -l <"$SERVER_LOG" 2>/dev/null || echo 0)"
}

# The line number of ACTION's first line after the mark; empty when none.
log_line_of() {
  local found
  found="$(tail -n "+$((LOG_MARK + 1))" "$SERVER_LOG" 2>/dev/null | grep -n -x -m1 -- "$1" | cut -d: -f1)"
  [ -z "$found" ] || echo $((LOG_MARK + found))
}

wait_log() {
  local deadline=$((SECONDS + ${WAIT_LOG_SECONDS:-60})) action line last missing
  while :; do
    last=0 missing=""
    for action in "$@"; do
      line="$(log_line_of "$action")"
      if [ -z "$line" ]; then missing="$action"; break; fi
      [ "$line" -le "$last" ] || last="$line"
    done
    if [ -z "$missing" ]; then
      LOG_MARK="$last"
      ! declare -F trace >/dev/null || trace "the server heard $*"
      return 0
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      {
        echo "wait_log: the server did not hear \"$missing\" within ${WAIT_LOG_SECONDS:-60}s;"
        echo "after line $LOG_MARK of its log it heard: $(tail -n "+$((LOG_MARK + 1))" "$SERVER_LOG" 2>/dev/null |
          grep -v '^keepAlive$' | tr '\n' ' ')"
      } >&2
      return 1
    fi
    sleep 0.1
  done
}
