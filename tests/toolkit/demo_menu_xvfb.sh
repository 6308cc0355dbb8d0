#!/usr/bin/env bash
# demo_menu_xvfb.sh <toolkit_demo> <content folder> <test home>, run under
# Xvfb: the toolkit demo, over a copy of the generated demo content, shows
# the node "menu/main" with its buttons, their labels left out (a label covers
# its button's centre); a screenshot of the X screen shows,
# for every entry of the content's "demo_probes.tsv", the entry's centre
# colour at its rectangle's centre. Each channel may differ by 2 at most: the
# pictures are drawn with 8 bits per channel, the X screen holds 24 bits, and
# the blit may round.
set -euo pipefail
demo=$1
content=$2
home=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../support/xvfb_session.sh"
probes="$content/demo_probes.tsv"
[[ -f "$probes" ]] || { echo "FAIL: no $probes" >&2; exit 1; }
session_start "$home" demo-menu

# The probes of the main menu: the screen first, then its buttons.
mapfile -t rows < <(grep -v '^#' "$probes" | awk -F'\t' '$1 == "menu/main" || $1 ~ /^menu\/main\//')
((${#rows[@]} == 6)) || fail "wanted the main menu and five buttons in $probes, found ${#rows[@]} entries"
buttons=()
for row in "${rows[@]}"; do
  path=${row%%$'\t'*}
  [[ "$path" == menu/main ]] || buttons+=("$path")
done

mkdir -p "$work/content"
cp -r "$content/data" "$work/content/"
session_launch "$demo" --game-pictures "$work/content" menu/main "${buttons[@]}"
# The sanitizer build loads its content slowly on a busy machine.
session_wait_window 'Toolkit demo' $((e2e_wait * 10))
[[ "$WIDTH" == 800 && "$HEIGHT" == 600 ]] || fail "the window is ${WIDTH} x ${HEIGHT}"
# The pointer outside the window, so that no button is lit.
xdotool mousemove --sync $((X + WIDTH + 100)) $((Y + HEIGHT + 100))

# compare: every probe's centre in the screenshot against its colour; the
# differences go to $work/report.txt. True when none differs.
compare() {
  local row path x y w h argb cx cy line bad=0
  : > "$work/report.txt"
  for row in "${rows[@]}"; do
    IFS=$'\t' read -r path x y w h argb <<< "$row"
    cx=$((X + x + w / 2))
    cy=$((Y + y + h / 2))
    line=$(pixel_line "$work/shot.png" "$cx" "$cy")
    if ! pixel_matches "$line" "${argb:2:6}" 2; then
      echo "$path at ($cx, $cy): $line, wanted #${argb:2:6}" >> "$work/report.txt"
      bad=1
    fi
  done
  return $bad
}
# The first frames may take a while on a busy machine: screenshots until the
# screen shows every probe's colour.
matched=0 start=$SECONDS
while ((SECONDS - start < e2e_wait)); do
  sleep 0.5
  kill -0 "$pid" 2>/dev/null || fail "the demo ended"
  import -window root "$work/shot.png"
  if compare; then
    matched=1
    break
  fi
done
((matched == 1)) || fail "centres differing from demo_probes.tsv: $(cat "$work/report.txt")"

session_close_with_alt_f4
echo "demo main menu: the background and ${#buttons[@]} buttons show their probe colours"
