#!/usr/bin/env bash
# demo_menu_xvfb.sh <toolkit_demo> <content folder> <test home>, run under
# xvfb-run: the toolkit demo, over a copy of the generated demo content, shows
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
probes="$content/demo_probes.tsv"
[[ -f "$probes" ]] || { echo "FAIL: no $probes" >&2; exit 1; }
mkdir -p "$home"
work=$(mktemp -d "$home/demo-menu-XXXXXX")
pid=""
cleanup() {
  [[ -n "$pid" ]] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; echo "--- demo output:" >&2; cat "$work/out.txt" "$work/err.txt" >&2 || true; exit 1; }

# The probes of the main menu: the screen first, then its buttons.
mapfile -t rows < <(grep -v '^#' "$probes" | awk -F'\t' '$1 == "menu/main" || $1 ~ /^menu\/main\//')
((${#rows[@]} == 6)) || fail "wanted the main menu and five buttons in $probes, found ${#rows[@]} entries"
buttons=()
for row in "${rows[@]}"; do
  path=${row%%$'\t'*}
  [[ "$path" == menu/main ]] || buttons+=("$path")
done

mkdir -p "$work/program" "$work/data" "$work/content"
cp "$demo" "$work/program/"
cp -r "$content/data" "$work/content/"
export XDG_DATA_HOME="$work/data"
"$work/program/$(basename "$demo")" --game-pictures "$work/content" menu/main "${buttons[@]}" \
  > "$work/out.txt" 2> "$work/err.txt" &
pid=$!

window=""
geometry=""
for _ in $(seq 1 200); do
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
# The pointer outside the window, so that no button is lit.
xdotool mousemove --sync $((X + WIDTH + 100)) $((Y + HEIGHT + 100))

# compare: every probe's centre in the screenshot against its colour; the
# differences go to $work/report.txt. True when none differs.
compare() {
  local row path x y w h argb cx cy line r g b i d bad=0
  : > "$work/report.txt"
  for row in "${rows[@]}"; do
    IFS=$'\t' read -r path x y w h argb <<< "$row"
    cx=$((X + x + w / 2))
    cy=$((Y + y + h / 2))
    line=$(convert "$work/shot.png" -crop "1x1+$cx+$cy" -depth 8 txt:- | tail -n 1)
    read -r r g b < <(echo "$line" | sed -E 's/^[^(]*\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3/')
    local -a got=("$r" "$g" "$b")
    local -a want=($((16#${argb:2:2})) $((16#${argb:4:2})) $((16#${argb:6:2})))
    for i in 0 1 2; do
      d=$((got[i] - want[i]))
      if ((d > 2 || d < -2)); then
        echo "$path at ($cx, $cy): $line, wanted #${argb:2:6}" >> "$work/report.txt"
        bad=1
        break
      fi
    done
  done
  return $bad
}
# The first frames may take a while on a busy machine: screenshots until the
# screen shows every probe's colour, for 30 seconds at most.
matched=0
for _ in $(seq 1 60); do
  sleep 0.5
  kill -0 "$pid" 2>/dev/null || fail "the demo ended"
  import -window root "$work/shot.png"
  if compare; then
    matched=1
    break
  fi
done
((matched == 1)) || fail "centres differing from demo_probes.tsv: $(cat "$work/report.txt")"

xdotool windowfocus --sync "$window" || true
xdotool key --clearmodifiers alt+F4
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "Alt+F4 did not end the demo"
code=0
wait "$pid" || code=$?
pid=""
[[ "$code" == 0 ]] || fail "exit code $code"
echo "demo main menu: the background and ${#buttons[@]} buttons show their probe colours"
