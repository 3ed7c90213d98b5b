# The HTML field walk's steps that wait for what a person sees, sourced by
# htmlfield-e2e.sh's steps (they use the walk's wait_until, drawn, area,
# log_line_of and wait_log).

# A click into the field's page at X Y and Ctrl+Home until the caret is at the
# start of its text, which the toolbar's "Format" box shows by naming the first
# paragraph's format: a page drawn by a loaded machine may take clicks before
# it takes the caret.
caret_into_field() {
  local try
  for try in 1 2 3 4 5 6; do
    xdotool mousemove "$1" "$2" click 1
    xdotool key ctrl+Home
    for _ in $(seq 1 50); do
      dark_text 66 250 60 12 && return 0
      sleep 0.2
    done
    echo "the click into the field placed no caret (try $try): clicked again" >&2
  done
  echo "the field's page never took the caret" >&2
  return 1
}

# True when the screen's area W x H at X Y holds dark pixels, a text's: the
# box's face is a light gradient of many colours, so "drawn" says nothing there.
dark_text() {
  local least
  least="$(import -window root -crop "$3x$4+$1+$2" +repage -colorspace Gray -format '%[fx:minima]' info: 2>/dev/null)"
  awk -v v="${least:-1}" 'BEGIN { exit !(v < 0.5) }'
}

# True once the screen's area W x H at X Y shows the same for a second: the
# typed keys have all been drawn.
settled() {
  local before
  before="$(area "$@")"
  sleep 1
  [ "$(area "$@")" = "$before" ]
}

# Saving until the server is written to, as a person does: a page slowed down
# by a loaded machine may not answer the save's question in time; the editor
# then says so in a box named "Save" and keeps the document, and the person
# closes the box and saves again (three tries at most). X Y: the Save button.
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
save_written_or_refused() { [ -n "$(log_line_of writeDocument)" ] || refusal_shown; }
refusal_shown() { xdotool search --onlyvisible --name '^Save$' >/dev/null 2>&1; }
refusal_gone() { ! refusal_shown; }
