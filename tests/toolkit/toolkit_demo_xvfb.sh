#!/usr/bin/env bash
# toolkit_demo_xvfb.sh <toolkit_demo> <test home>, run under xvfb-run: the
# demo, copied into a folder of its own with a per-user folder of its own,
# opens an 800 x 600 window; a click on its button prints "clicked" once; a
# screenshot shows the button's colour at its centre and the background's
# beside it; Alt+F4 ends it with exit code 0, leaving its user configuration.
set -euo pipefail
demo=$1
home=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
mkdir -p "$home"
work=$(mktemp -d "$home/toolkit-XXXXXX")
pid=""
cleanup() {
  [[ -n "$pid" ]] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; echo "--- demo output:" >&2; cat "$work/out.txt" "$work/err.txt" >&2 || true; exit 1; }

# The colours the skin's images were painted with.
colour() { grep -o "$1 = 0x[0-9A-Fa-f]*" "$here/toolkit_colors.h" | sed 's/.*0x//'; }
button=$(colour kButton)
background=$(colour kBackground)

mkdir -p "$work/program" "$work/data"
cp "$demo" "$work/program/"
export XDG_DATA_HOME="$work/data"
"$work/program/$(basename "$demo")" > "$work/out.txt" 2> "$work/err.txt" &
pid=$!

# The window, once it shows and answers (the start may replace a window).
window=""
geometry=""
for _ in $(seq 1 100); do
  window=$(xdotool search --onlyvisible --name '^Toolkit demo$' 2>/dev/null | tail -n 1 || true)
  if [[ -n "$window" ]]; then
    geometry=$(xdotool getwindowgeometry --shell "$window" 2>/dev/null || true)
    [[ -n "$geometry" ]] && break
  fi
  kill -0 "$pid" 2>/dev/null || fail "the demo ended before its window showed"
  sleep 0.1
done
[[ -n "$geometry" ]] || fail "no window named 'Toolkit demo'"
eval "$geometry"
[[ "$WIDTH" == 800 && "$HEIGHT" == 600 ]] || fail "the window is ${WIDTH} x ${HEIGHT}"
# Let the first frames be drawn.
sleep 1

# The pointer starts in the middle of the X screen, which may be the button's
# centre already: it comes from elsewhere, as a player's would.
xdotool mousemove --sync $((X + 20)) $((Y + 20))
sleep 0.3
xdotool mousemove --sync $((X + 400)) $((Y + 300))
sleep 0.3
xdotool click 1
for _ in $(seq 1 100); do
  grep -q clicked "$work/out.txt" && break
  sleep 0.1
done
sleep 0.5
clicks=$(grep -c '^clicked$' "$work/out.txt" || true)
[[ "$clicks" == 1 ]] || fail "'clicked' printed $clicks times"

# The pointer away from the button, then the picture of the screen.
xdotool mousemove --sync $((X + 50)) $((Y + 50))
sleep 0.5
import -window root "$work/shot.png"
# Each channel within 8 of the painted one: the display may store 16 bits.
check() {   # check <x> <y> <RRGGBB> <what>
  local want=$3 what=$4 line r g b i d
  line=$(convert "$work/shot.png" -crop "1x1+$1+$2" -depth 8 txt:- | tail -n 1)
  read -r r g b < <(echo "$line" | sed -E 's/^[^(]*\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3/')
  local -a got=("$r" "$g" "$b")
  local -a expected=($((16#${want:0:2})) $((16#${want:2:2})) $((16#${want:4:2})))
  for i in 0 1 2; do
    d=$((got[i] - expected[i]))
    ((d <= 8 && d >= -8)) || fail "$what: $line, wanted #$want"
  done
}
check $((X + 400)) $((Y + 300)) "$button" "the button's centre"
check $((X + 100)) $((Y + 500)) "$background" "the background"

xdotool windowfocus --sync "$window" || true
xdotool key --clearmodifiers alt+F4
code=0
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  fail "Alt+F4 did not end the demo"
fi
wait "$pid" || code=$?
pid=""
[[ "$code" == 0 ]] || fail "exit code $code"
[[ -f "$work/data/ToolkitDemo/config/toolkit_demo_user.cfg.xml" ]] ||
  fail "no user configuration under the per-user folder: $(find "$work/data")"
echo "toolkit demo: window, click, screenshot and Alt+F4 as expected"
