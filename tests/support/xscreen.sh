#!/usr/bin/env bash
# Runs a command on a virtual X screen of its own and ends the screen after it.
# The X server picks a free display number itself (-displayfd) and says it only
# once it accepts clients, so screens started side by side never race for one
# number, as "xvfb-run -a" does (two starts that pick the same free number: one
# server dies and its program "could not connect to display").
# A screen is handed on only once a client has connected to it: under load a
# program once found its announced screen refusing it. A screen that takes no
# client within 10 s is ended and another started, at most three times. The
# screen is not reset when its last client leaves (-noreset): a program
# started just as the check's client left found it resetting and could not
# open it.
#   tests/support/xscreen.sh WIDTHxHEIGHTxDEPTH command [args...]
# The command's exit status is the script's; 1 when the screen did not start.
set -uo pipefail
geometry="${1:?screen geometry}"
shift
dir="$(mktemp -d)"
server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$dir"' EXIT

# Starts a screen; sets server and display. False when none was announced.
start_screen() {
  rm -f "$dir/display"
  mkfifo "$dir/display"
  Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp -noreset 3>"$dir/display" >"$dir/xvfb.out" 2>&1 &
  server=$!
  display=""
  read -r -t 120 display <"$dir/display" || true
  [ -n "$display" ]
}

# True once a client connects to the screen (xdotool, which every test on a
# screen has; without it the announcement is taken at its word).
takes_clients() {
  command -v xdotool >/dev/null 2>&1 || return 0
  for _ in $(seq 1 100); do
    kill -0 "$server" 2>/dev/null || return 1
    DISPLAY=":$display" xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

ready=""
for attempt in 1 2 3; do
  if start_screen && takes_clients; then
    ready=1
    break
  fi
  echo "xscreen.sh: screen ${display:+:$display }(attempt $attempt) took no client: $(cat "$dir/xvfb.out")" >&2
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
done
if [ -z "$ready" ]; then
  echo "xscreen.sh: the virtual X screen did not start" >&2
  exit 1
fi
DISPLAY=":$display" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
server=""
exit "$status"
