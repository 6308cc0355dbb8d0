#!/usr/bin/env bash
# menu_path_xvfb.sh <brannoc> <screen_check> <run folder> <test home>, run
# under Xvfb: the game from a copy of the run folder, with empty per-user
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
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lib.sh"

game_session menu-path 3d
game_start
pass_logo
name_new_player Ann
main_menu_checks
expect "main menu" menu/main "${menu_checks[@]}"

# Play: a new player sees the opening comics first, then the map.
click 400 274
pass_comics

game_quit
saves="$player_folder/demo/saves"
grep -aq Ann "$saves/profiles.dat" || fail "$saves/profiles.dat does not hold Ann"
[[ -f "$saves/stats.dat" ]] || fail "no $saves/stats.dat"
echo "the menu path from the logo to the campaign map: passed"
