#!/usr/bin/env bash
# screen_check_test.sh <screen_check> <run folder>: the checker over pictures
# of the demo content standing in for screenshots, so that a wrong screen
# fails, a fade over black passes only with --fade and one shared factor, and
# the failure names the screen, the probe and the point.
set -u
checker=$1
run=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
main="$run/data/gui/backgrounds/main.png"
failures=0

# case <label> <wanted status> <wanted text or ""> <checker arguments...>
case_() {
  local label=$1 wanted=$2 text=$3 status=0
  shift 3
  "$checker" "$@" > "$work/out.txt" 2>&1 || status=$?
  if [[ $status != "$wanted" ]]; then
    echo "FAIL: $label: status $status, wanted $wanted: $(cat "$work/out.txt")"
    failures=$((failures + 1))
  elif [[ -n "$text" ]] && ! grep -qF -- "$text" "$work/out.txt"; then
    echo "FAIL: $label: no '$text' in: $(cat "$work/out.txt")"
    failures=$((failures + 1))
  fi
}

convert "$main" -evaluate multiply 0.6 "$work/dim60.png"
convert "$main" -evaluate multiply 0.3 "$work/dim30.png"
# The left half at 0.6, the right half as it was: no one factor explains both.
convert "$main" -region 400x600+0+0 -evaluate multiply 0.6 +region "$work/halves.png"

case_ "the background itself" 0 "" "$main" "$run" menu menu/main menu/main@100,300 menu/main@700,500
case_ "a button where only the background is" 1 "menu: menu/main/play: (400, 274) is" "$main" "$run" menu menu/main/play
case_ "a button's point" 1 "menu: menu/main/play@12,24: (302, 274) is" "$main" "$run" menu menu/main/play@12,24
case_ "nothing drawn over the background" 1 "only 0 pixels differ" "$main" "$run" menu 'menu/main!300,200,200,16'
case_ "dimmed, no fade allowed" 1 "dim: menu/main:" "$work/dim60.png" "$run" dim menu/main
case_ "dimmed to 0.6 with --fade" 0 "" --fade "$work/dim60.png" "$run" dim menu/main menu/main@100,300 menu/main@700,500
case_ "dimmed to 0.3 with --fade" 1 "dim: menu/main:" --fade "$work/dim30.png" "$run" dim menu/main
case_ "two factors with --fade" 1 "halves: menu/main@700,300:" --fade "$work/halves.png" "$run" halves menu/main@100,300 menu/main@700,300
case_ "an unknown probe" 2 "no probe 'menu/none'" "$main" "$run" menu menu/none
case_ "a point outside the probe" 2 "outside the probe's rectangle" "$main" "$run" menu menu/main/play@300,10
case_ "a missing screenshot" 2 "cannot read" "$work/none.png" "$run" menu menu/main
case_ "too few arguments" 2 "usage" "$main" "$run" menu

# A part cut from one picture, looked for in an area of another: found where
# it stands (or was moved to), not where the picture differs. Noise, so that
# the part matches in one place only.
convert -size 200x120 xc:gray -seed 7 +noise Random "$work/noise.png"
case_ "a part cut out" 0 "" --cut "$work/noise.png" 60,40,30,20 "$work/part.png"
case_ "the part where it was cut" 1 "still shows at (60, 40)" --absent "$work/noise.png" "$work/part.png" 0,0,200,120
case_ "the part outside the area" 0 "" --absent "$work/noise.png" "$work/part.png" 100,0,100,120
convert "$work/noise.png" -roll +7+3 "$work/rolled.png"
case_ "the part moved" 1 "still shows at (67, 43)" --absent "$work/rolled.png" "$work/part.png" 0,0,200,120
convert "$work/noise.png" -evaluate multiply 0.6 "$work/noise60.png"
case_ "the part dimmed" 0 "" --absent "$work/noise60.png" "$work/part.png" 0,0,200,120
case_ "a cut outside the picture" 2 "not inside the screenshot" --cut "$work/noise.png" 190,110,20,20 "$work/none.png"
case_ "an area that is no area" 2 "is not an area" --absent "$work/noise.png" "$work/part.png" 1,2,3

((failures == 0)) || exit 1
echo "screen_check: every case passed"
