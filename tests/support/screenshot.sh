#!/usr/bin/env bash
# Takes a picture of a program on a virtual X screen and checks that it shows
# what it should, not only that a file was written:
#
#   tests/support/screenshot.sh --picture <png> [options] -- <program> [arguments...]
#
#   --screen WxHxD   the virtual screen (default 1024x768x24)
#   --handshake      the program takes "<ready file> <quit file>" after its
#                    arguments: once it writes the ready file (the report of
#                    its windows, tests/support/ShotReport.h) the whole screen
#                    is taken with import, then the quit file tells it to end.
#                    Without it the program writes the picture itself and its
#                    report beside it as <png>.widgets.
#   --window WxH     a window of exactly that size is shown (in the report,
#                    and a picture of it alone has that size)
#   --text TEXT      a shown window's title or widget has that text (any number of times)
#   --env NAME=VALUE for the program (any number of times)
#   --also PNG       another picture the same run writes itself, with its
#                    report beside it: a PNG whose report names a window and
#                    whose area is not flat (any number of times)
#
# Always checked: the picture is a PNG; a picture of the screen has the
# screen's size; the report names at least one window; and the picture of
# the (first) window is not a flat area (at least 4 colours: something was
# painted). Exit code 77 (skipped) without Xvfb, or without ImageMagick.
set -euo pipefail
picture="" screen="1024x768x24" handshake=0 window="" texts=() envs=() also=()
while [ $# -gt 0 ]; do
  case "$1" in
    --picture) picture="$2"; shift 2 ;;
    --screen) screen="$2"; shift 2 ;;
    --handshake) handshake=1; shift ;;
    --window) window="$2"; shift 2 ;;
    --text) texts+=("$2"); shift 2 ;;
    --env) envs+=("$2"); shift 2 ;;
    --also) also+=("$2"); shift 2 ;;
    --) shift; break ;;
    *) echo "screenshot.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
[ -n "$picture" ] && [ $# -gt 0 ] || { echo "usage: screenshot.sh --picture <png> [options] -- <program> [args]" >&2; exit 2; }
for tool in Xvfb identify convert; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done
[ "$handshake" = 0 ] || command -v import >/dev/null || { echo "import is not installed: skipped"; exit 77; }
[ -x "$1" ] || { echo "not built: $1" >&2; exit 1; }

mkdir -p "$(dirname "$picture")"
report="$picture.widgets"
rm -f "$picture" "$report"
for other in "${also[@]}"; do rm -f "$other" "$other.widgets"; done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -m 700 -p "$work/runtime"

if [ "$handshake" = 1 ]; then
  cat >"$work/run.sh" <<'INNER'
set -u
"$@" "$WORK/ready" "$WORK/quit" &
pid=$!
for _ in $(seq 1 300); do
  [ -e "$WORK/ready" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
status=1
if [ -e "$WORK/ready" ]; then
  import -window root "$PICTURE" && status=0
  cp "$WORK/ready" "$REPORT"
fi
touch "$WORK/quit"
wait "$pid" || status=1
exit $status
INNER
else
  printf '%s\n' 'exec "$@"' >"$work/run.sh"
fi

# A screen of its own, apart from other tests that start one at the same time.
env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" WORK="$work" \
  PICTURE="$picture" REPORT="$report" "${envs[@]}" \
  bash "$(dirname "${BASH_SOURCE[0]}")/xscreen.sh" "$screen" bash "$work/run.sh" "$@"

fail() { echo "screenshot.sh: $picture: $*" >&2; exit 1; }
[ -s "$picture" ] || fail "no picture was written"
size="$(identify -format '%m %wx%h' "$picture" 2>/dev/null)" || fail "not a picture"
[ "${size%% *}" = PNG ] || fail "not a PNG: $size"
size="${size#* }"
[ -s "$report" ] || fail "no report of the windows shown ($report)"
grep -q $'^window\t' "$report" || fail "the report names no window shown"

# The window the checks are about: the one of the asked size, else the first.
if [ -n "$window" ]; then
  line="$(awk -F'\t' -v s="$window" '$1 == "window" && $4 "x" $5 == s { print; exit }' "$report")"
  [ -n "$line" ] || fail "no window of ${window} shown; shown: $(awk -F'\t' '$1 == "window" { printf "%sx%s ", $4, $5 }' "$report")"
else
  line="$(grep -m1 $'^window\t' "$report")"
fi
IFS=$'\t' read -r _ wx wy ww wh _ <<<"$line"

if [ "$handshake" = 1 ]; then
  [ "$size" = "${screen%x*}" ] || fail "the picture is $size, the screen ${screen%x*}"
  region="${ww}x${wh}+${wx}+${wy}"
else
  # A picture of the window alone has the window's size.
  [ -z "$window" ] || [ "$size" = "$window" ] || fail "the picture is $size, the window $window"
  region="${size}+0+0"
fi
colours="$(convert "$picture" -crop "$region" +repage -format '%k' info:)"
[ "$colours" -ge 4 ] || fail "the window's area ($region) is flat: $colours colour(s)"

for text in "${texts[@]}"; do
  awk -F'\t' -v t="$text" '($1 == "text" && index($3, t)) || ($1 == "window" && index($7, t)) { found = 1 }
                           END { exit !found }' "$report" ||
    fail "no shown window or widget has the text \"$text\""
done
echo "$picture: $size, window ${ww}x${wh}, $colours colours, ${#texts[@]} text(s) found"
for other in "${also[@]}"; do
  picture="$other"
  [ -s "$other" ] || fail "no picture was written"
  [ "$(identify -format '%m' "$other" 2>/dev/null)" = PNG ] || fail "not a PNG"
  grep -q $'^window\t' "$other.widgets" 2>/dev/null || fail "no report of the window shown"
  colours="$(identify -format '%k' "$other")"
  [ "$colours" -ge 4 ] || fail "flat: $colours colour(s)"
  echo "$other: $colours colours"
done
