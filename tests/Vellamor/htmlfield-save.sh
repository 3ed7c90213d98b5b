# Saving the editor's document until the server is written to, as a person
# does: a page slowed down by a loaded machine may not answer the save's
# question in time; the editor then says so in a box named "Save" and keeps
# the document, and the person closes the box and saves again. Sourced by
# htmlfield-e2e.sh's steps (the walk's wait_until, log_line_of, wait_log).
#   save_until_written X Y   the Save button's place; three tries at most

save_written_or_refused() {
  [ -n "$(log_line_of writeDocument)" ] || refusal_shown
}
refusal_shown() { xdotool search --onlyvisible --name '^Save$' >/dev/null 2>&1; }
refusal_gone() { ! refusal_shown; }

save_until_written() {
  local try
  for try in 1 2 3; do
    xdotool mousemove "$1" "$2" click 1
    wait_until "the save written or refused" save_written_or_refused || return 1
    if [ -n "$(log_line_of writeDocument)" ]; then
      wait_log writeDocument
      return
    fi
    echo "the save was refused (try $try): the box is closed and the document saved again" >&2
    xdotool key Return
    wait_until "the refusal's box closed" refusal_gone || return 1
  done
  return 1
}
