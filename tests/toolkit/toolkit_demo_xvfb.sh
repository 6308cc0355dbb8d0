#!/usr/bin/env bash
# toolkit_demo_xvfb.sh <toolkit_demo> <test home>, run under Xvfb: the
# demo, copied into a folder of its own with a per-user folder of its own,
# opens an 800 x 600 window; a click on its button prints "clicked" once; a
# screenshot shows the button's colour at its centre and the background's
# beside it; Alt+F4 ends it with exit code 0, leaving its user configuration.
set -euo pipefail
demo=$1
home=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../support/xvfb_session.sh"
session_start "$home" toolkit

# The colours the skin's images were painted with.
colour() { grep -o "$1 = 0x[0-9A-Fa-f]*" "$here/toolkit_colors.h" | sed 's/.*0x//'; }
button=$(colour kButton)
background=$(colour kBackground)

session_launch "$demo"
# The sanitizer build loads its content slowly on a busy machine.
session_wait_window 'Toolkit demo' $((e2e_wait * 10))
[[ "$WIDTH" == 800 && "$HEIGHT" == 600 ]] || fail "the window is ${WIDTH} x ${HEIGHT}"
# The first frames may take a while on a busy machine (the resources load
# first): screenshots until the background shows.
ready=0 start=$SECONDS
while ((SECONDS - start < e2e_wait)); do
  import -window root "$work/shot.png"
  if pixel_matches "$(pixel_line "$work/shot.png" $((X + 100)) $((Y + 500)))" "$background" 8; then
    ready=1
    break
  fi
  kill -0 "$pid" 2>/dev/null || fail "the demo ended"
  sleep 0.5
done
((ready == 1)) || fail "the background never showed in ${e2e_wait} s"

# The pointer starts in the middle of the X screen, which may be the button's
# centre already: it comes from elsewhere, as a player's would. The X server
# hands the motion and the press over in order.
xdotool mousemove --sync $((X + 20)) $((Y + 20))
xdotool mousemove --sync $((X + 400)) $((Y + 300))
xdotool click 1
start=$SECONDS
until grep -q clicked "$work/out.txt"; do
  ((SECONDS - start < e2e_wait)) || fail "the click printed nothing in ${e2e_wait} s"
  kill -0 "$pid" 2>/dev/null || fail "the demo ended"
  sleep 0.1
done

# The pointer away from the button, then pictures of the screen until the
# button shows unlit (the move is drawn in a later frame).
xdotool mousemove --sync $((X + 50)) $((Y + 50))
# Each channel within 8 of the painted one: the display may store 16 bits.
check() {   # check <x> <y> <RRGGBB> <what>
  local line
  line=$(pixel_line "$work/shot.png" "$1" "$2")
  pixel_matches "$line" "$3" 8 || { report="$4: $line, wanted #$3"; return 1; }
}
shown=0 start=$SECONDS report=""
while ((SECONDS - start < e2e_wait)); do
  import -window root "$work/shot.png"
  if check $((X + 400)) $((Y + 300)) "$button" "the button's centre" &&
     check $((X + 100)) $((Y + 500)) "$background" "the background"; then
    shown=1
    break
  fi
  kill -0 "$pid" 2>/dev/null || fail "the demo ended"
  sleep 0.2
done
((shown == 1)) || fail "$report"
# One click, one line: by now a second one would have been printed too.
clicks=$(grep -c '^clicked$' "$work/out.txt" || true)
[[ "$clicks" == 1 ]] || fail "'clicked' printed $clicks times"

session_close_with_alt_f4
[[ -f "$work/data/ToolkitDemo/config/toolkit_demo_user.cfg.xml" ]] ||
  fail "no user configuration under the per-user folder: $(find "$work/data")"
echo "toolkit demo: window, click, screenshot and Alt+F4 as expected"
