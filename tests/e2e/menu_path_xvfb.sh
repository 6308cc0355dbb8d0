#!/usr/bin/env bash
# menu_path_xvfb.sh <brannoc> <screen_check> <run folder> <test home>, run
# under xvfb-run: the game from a copy of the run folder, with empty per-user
# folders, played as a new player plays it, from the logo to the campaign map.
# Screenshots come from the game's own F11 (the developer keys are on in the
# copy's application configuration); screen_check compares them with the
# demo content's probes ("demo_probes.tsv"). The user configuration is
# pre-seeded: windowed, the system's cursor, no sound.
#
#   logo          the publisher's logo (fading allowed)
#   new player    the question over the menu; "Ann" typed, Return
#   main menu     background, five buttons, a welcome line over the background
#   comics        after Play; Next clicked until they close
#   campaign map  the first chapter's picture, its level buttons, Back
#   quit          Alt+F4, the question, Return: status 0, "Ann" saved in
#                 saves/profiles.dat, saves/stats.dat written
#
# A failed check names the screen and the probe, keeps the screenshot under
# <test home>/e2e-failed and prints its path. Every wait is bounded; the
# bounds are generous for a busy two-core machine.
set -euo pipefail
game=$1
checker=$2
run=$3
home=$4
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
game_session menu-path
game_start

# The logo: a key skips it, F11 too, so the window is watched from outside
# until the logo is at full brightness, and only then is the game's own
# screenshot taken.
logo=(data/logo/publisher data/logo/publisher@300,150)
seen=0
start=$SECONDS
while ((SECONDS - start < 120)); do
  alive
  if import -window "$window" "$work/window.png" 2>/dev/null &&
     "$checker" "$work/window.png" "$run" logo "${logo[@]}" > /dev/null 2>&1; then
    seen=1
    break
  fi
  sleep 0.1
done
((seen == 1)) || check_failed logo "never at full brightness" "$work/window.png"
take_shot
"$checker" --fade "$shot" "$run" logo "${logo[@]}" > "$work/report.txt" 2>&1 ||
  check_failed logo "$(cat "$work/report.txt")" "$shot"
echo "logo: passed ($(basename "$shot"))"

# The first start asks for a player over the menu.
name_new_player Ann
main_menu_checks
expect "main menu" 120 "${menu_checks[@]}"

# Play: a new player sees the opening comics first.
click 400 274
campaign=(data/gui/backgrounds/chapter0 data/gui/backgrounds/chapter0@700,150
          menu/campaign/level-button/chapter0/button0 menu/campaign/level-button/chapter0/button1
          menu/campaign/level-button/chapter0/button2 menu/campaign/back@12,18)
expect comics 60 menu/comics/next@12,18 menu/comics/next@128,18
opened=0
for _ in $(seq 1 30); do
  click 710 568
  sleep 0.5
  take_shot
  if "$checker" "$shot" "$run" "campaign map" "${campaign[@]}" > "$work/report.txt" 2>&1; then
    opened=1
    break
  fi
done
((opened == 1)) || check_failed "campaign map" "$(cat "$work/report.txt")" "$shot"
# The level buttons glow in: the map settles.
expect "campaign map" 40 "${campaign[@]}"

# Alt+F4 asks whether to quit; Return answers yes.
game_quit
saves="$player_folder/demo/saves"
grep -aq Ann "$saves/profiles.dat" || fail "$saves/profiles.dat does not hold Ann"
[[ -f "$saves/stats.dat" ]] || fail "no $saves/stats.dat"
echo "the menu path from the logo to the campaign map: passed"
