#!/usr/bin/env bash
# Runs a command on a virtual X screen of its own and ends the screen after it.
# The X server picks a free display number itself (-displayfd) and says it only
# once it accepts clients, so screens started side by side never race for one
# number, as "xvfb-run -a" does (two starts that pick the same free number: one
# server dies and its program "could not connect to display").
#   tests/support/xscreen.sh WIDTHxHEIGHTxDEPTH command [args...]
# The command's exit status is the script's; 1 when the screen did not start.
set -uo pipefail
geometry="${1:?screen geometry}"
shift
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp 3>"$dir/display" >"$dir/xvfb.out" 2>&1 &
server=$!
display=""
read -r -t 120 display <"$dir/display" || true
if [ -z "$display" ]; then
  echo "xscreen.sh: the virtual X screen did not start: $(cat "$dir/xvfb.out")" >&2
  kill "$server" 2>/dev/null
  exit 1
fi
DISPLAY=":$display" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit "$status"
