#!/usr/bin/env bash
# editor_xvfb.sh <brannoc> <screen_check> <run folder> <test home> <level_places>,
# run under Xvfb: the level editor moves a place and saves it. The game
# runs from a copy of the run folder (tests/e2e/lib.sh) whose configuration
# sets "debug/@cheating" (the editor exists) and "debug/@debug_keys".
#
#   first run     a new player, Play, the comics; the first level from its
#                 button on the map; F4 shows the red markers of its places;
#                 one place's marker (its probe "editor/by_image_2/place2") is
#                 dragged by (+60, +40) and "/save" clicked: the level's ".dat"
#                 holds the place moved (level_places reads it through the
#                 game's own reader); F4 ends editing (the saved game keeps
#                 the switch); Alt+F4 and Return end
#                 the game with status 0, and the levels folder holds no file
#                 it did not hold before (no temporary file of the save)
#   second run    Play, the saved game resumed, its pause screen closed, F4:
#                 an F11 screenshot shows the red marker at the new point and
#                 none at the old one; the ".dat" still holds the place moved
#
# Every wait is bounded; waits end on what the probe files report, not on
# fixed sleeps.
set -euo pipefail
game=$1
checker=$2
run=$3
home=$4
level_places=$5
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

level=by_image_2
marker="editor/$level/place2"
dx=60 dy=40

# probe_rect <name>: the probe's rectangle, "x y width height".
probe_rect() {
  awk -F '\t' -v n="$1" '$1 == n { print $2, $3, $4, $5; found = 1 } END { exit !found }' \
    "$run/demo_probes.tsv" || fail "demo_probes.tsv has no probe $1"
}

game_session editor
export BRANNOC_SCENE_PROBES="$work/probes.tsv"
probe_file=$BRANNOC_SCENE_PROBES
sed -i 's|debug_keys="true"|& cheating="true" skip_logo="true"|' "$program/config/config.cfg.xml"
grep -q 'cheating="true"' "$program/config/config.cfg.xml" || fail "the developer switch is not set"
dat="$program/data/logic/levels/$level.dat"
[[ -f "$dat" ]] || fail "no $dat"
levels_before=$(ls -A "$program/data/logic/levels")

read -r mx my mw mh <<< "$(probe_rect "$marker")"
old_x=$((mx + mw / 2)) old_y=$((my + mh / 2))
new_x=$((old_x + dx)) new_y=$((old_y + dy))
read -r sx sy sw sh <<< "$(probe_rect menu/editor-interface/save)"
save_x=$((sx + sw / 2)) save_y=$((sy + sh / 2))

# The place's point as the companion holds it, "x y".
place_in_dat() { "$level_places" "$dat" | sed -n 3p; }
start_point=$(place_in_dat)
[[ "$start_point" == "$old_x $old_y" ]] || fail "the companion gives the place at '$start_point', the probe at $old_x $old_y"

# read_probe: the probe file's screen, paused, frame and editing lines into
# p_screen, p_paused, p_frame and p_editing, its first tooltip ok button into
# p_ok (whole pixels); false without a file. The file is replaced whole each
# frame, so one read sees one frame.
read_probe() {
  p_screen="" p_paused="" p_ok="" p_frame="" p_editing=""
  local line lines=() f
  [[ -f "$probe_file" ]] || return 1
  { mapfile -t lines < "$probe_file"; } 2> /dev/null || true
  for line in "${lines[@]}"; do
    fields "$line"
    case "${f[0]:-}" in
      screen) p_screen=${f[1]:-} ;;
      paused) p_paused=${f[1]:-} ;;
      frame) p_frame=${f[1]:-} ;;
      editing) p_editing=${f[1]:-} ;;
      ok) [[ -n "$p_ok" ]] || p_ok="${f[1]%%.*} ${f[2]%%.*}" ;;
    esac
  done
}
playing() { [[ "$p_screen" == menu/game && "$p_paused" == 0 ]]; }
# Playing with no lesson over the level: a lesson dims the whole screen,
# markers too, and takes the clicks.
calm() { playing && [[ -z "$p_ok" ]]; }
paused() { [[ "$p_screen" == menu/game-pause && "$p_paused" == 1 ]]; }

# wait_level <step> <condition...>: reads the level's probe until the
# condition holds, $e2e_wait seconds at most; lesson tooltips that come
# meanwhile are closed (they hold the level's play and its clicks).
wait_level() {
  local step=$1 start=$SECONDS
  shift
  while ((SECONDS - start < e2e_wait)); do
    alive
    if read_probe; then
      "$@" && return 0
      if [[ -n "$p_ok" ]]; then
        echo "lesson tooltip closed at ($p_ok)"
        # shellcheck disable=SC2086
        click $p_ok
      fi
    fi
    nap 0.1
  done
  echo "--- the last level probe:" >&2
  cat "$probe_file" >&2 2> /dev/null || echo "(none)" >&2
  take_shot
  check_failed "$step" "waited ${e2e_wait} s for: $*" "$shot"
}

# frames_pass <n>: n more frames drawn (the editor moves a dragged point in
# its frame step).
frames_pass() {
  local target start=$SECONDS
  read_probe || true
  target=$((${p_frame:-0} + $1))
  while ((SECONDS - start < e2e_wait)); do
    alive
    read_probe && ((${p_frame:-0} >= target)) && return 0
    nap 0.05
  done
  fail "fewer than $1 frames drawn in ${e2e_wait} s"
}

# calm_shot <step>: a screenshot with no lesson over the level (one that
# came meanwhile is closed and the screenshot taken again, five times at
# most).
calm_shot() {
  local n
  for n in 1 2 3 4 5; do
    wait_level "$1" calm
    take_shot
    read_probe && calm && { keep_shot "$1"; return 0; }
  done
  check_failed "$1" "lessons kept coming over the screenshots" "$shot"
}

# red_at <x> <y>: the last screenshot shows the marker's red there.
red_at() { pixel_matches "$(pixel_line "$shot" "$1" "$2")" FF0000 8; }

# editing_toggled <on>: F4, once no lesson shows, until the probe says the
# level is edited (1) or not (0); F4 again (three times at most) only when a
# hundred frames pass without it, for a key that came while the level was
# not yet taking input is lost.
editing_toggled() {
  local n from
  for n in 1 2 3; do
    wait_level "editing $1: no lesson before F4" calm
    from=$p_frame
    xdotool key F4
    wait_level "editing $1: F4 taken" eval '[[ "$p_editing" == '"$1"' ]] || ((p_frame >= from + 100))'
    [[ "$p_editing" == "$1" ]] && return 0
    ((n < 3)) && echo "editing $1: F4 not taken; again"
  done
  take_shot
  check_failed "editing $1" "F4 three times, the probe says editing $p_editing" "$shot"
}

# editing_shows <x> <y>: editing on, then a screenshot shows the marker red
# at (x, y).
editing_shows() {
  editing_toggled 1
  calm_shot "editing"
  red_at "$1" "$2" || check_failed "editing" "no red marker at ($1, $2)" "$shot"
  echo "editing: the marker shows at ($1, $2) (${shot##*/})"
}

# editing_ends: editing off, then the marker no longer shows.
editing_ends() {
  editing_toggled 0
  calm_shot "editing ends"
  red_at "$new_x" "$new_y" && check_failed "editing ends" "the marker still shows at ($new_x, $new_y) after F4" "$shot"
  return 0
}

# dat_holds <point>: the companion gives the place at that point (the save
# runs inside the click, which input_taken has seen taken).
dat_holds() { [[ "$(place_in_dat)" == "$1" ]]; }

# drag_marker: the marker pressed, moved by (dx, dy) in steps that each wait
# for drawn frames (the editor moves a dragged point in its frame step) and
# released; again (three times at most) when a lesson that came meanwhile
# held the press and the marker stayed.
drag_marker() {
  local n i
  for n in 1 2 3; do
    wait_level "the drag $n" calm
    xdotool mousemove --window "$window" "$old_x" "$old_y"
    frames_pass 2
    xdotool mousedown 1
    frames_pass 2
    for i in 1 2 3 4; do
      xdotool mousemove --window "$window" $((old_x + dx * i / 4)) $((old_y + dy * i / 4))
      frames_pass 2
    done
    xdotool mouseup 1
    frames_pass 2
    calm_shot "drag"
    if red_at "$new_x" "$new_y"; then
      echo "drag: the marker moved to ($new_x, $new_y) (${shot##*/})"
      return 0
    fi
    red_at "$old_x" "$old_y" || check_failed "drag" "no red marker at ($new_x, $new_y) nor at the start" "$shot"
    ((n < 3)) && echo "drag: the marker stayed; again"
  done
  check_failed "drag" "the marker stayed at ($old_x, $old_y)" "$shot"
}

# save_place: "/save" clicked until the companion holds the place moved
# (three clicks at most).
save_place() {
  local n
  for n in 1 2 3; do
    wait_level "save $n" calm
    click "$save_x" "$save_y"
    dat_holds "$new_x $new_y" && return 0
    echo "save: the companion still gives '$(place_in_dat)'; clicked again"
  done
  fail "the companion gives the place at '$(place_in_dat)', not at $new_x $new_y"
}

# enter_level: the first level's button on the map clicked (again while no
# level shows) until the level plays.
enter_level() {
  local bx by bw bh tries=0 start
  read -r bx by bw bh <<< "$(probe_rect menu/campaign/level-button/chapter0/button3)"
  rm -f "$probe_file"
  while [[ ! -f "$probe_file" ]]; do
    ((tries++ < 3)) || fail "no level after 3 clicks on its button"
    click $((bx + bw / 2)) $((by + bh / 2))
    start=$SECONDS
    while ((SECONDS - start < e2e_wait)) && [[ ! -f "$probe_file" ]]; do
      alive
      nap 0.1
    done
  done
  wait_level "the level starts" playing
  echo "$level: playing"
}

# --- First run: the place dragged and saved ---------------------------------
game_start
name_new_player Ann
main_menu_checks
expect "main menu" menu/main "${menu_checks[@]}"
click 400 274
pass_comics
enter_level

editing_shows "$old_x" "$old_y"
drag_marker
save_place
echo "saved: the companion holds the place at ($new_x, $new_y)"
# Editing ends before the game does: a game saved while its level is
# edited starts the level over when resumed, and the second run resumes
# this one.
editing_ends
# A lesson that came since the screenshot would take the quit's keys: the
# level is quit from calm play (the tip lesson comes once the run has lasted
# long enough, as on a busy machine).
wait_level "no lesson before the quit" calm
game_quit
levels_after=$(ls -A "$program/data/logic/levels")
[[ "$levels_after" == "$levels_before" ]] ||
  fail "the levels folder changed: $(diff <(echo "$levels_before") <(echo "$levels_after") || true)"
echo "first run: ended with status 0, no file left beside the companion"

# --- Second run: the saved game resumed, the place where it was saved --------
game_start
expect "main menu" menu/main "${menu_checks[@]}"
click 400 274
continue_saved_game "$probe_file"
wait_level "the resumed level's pause screen" paused
close_pause_screen
wait_level "the resumed level plays" calm
pointer_away
editing_shows "$new_x" "$new_y"
red_at "$old_x" "$old_y" && check_failed "editing after the restart" "a red marker at the old point" "$shot"
dat_holds "$new_x $new_y" || fail "the companion gives the place at '$(place_in_dat)'"
echo "second run: the marker at ($new_x, $new_y), none at ($old_x, $old_y) (${shot##*/})"
# As in the first run: the resumed game has lasted long enough for the tip
# lesson, which takes the keys while it shows (an F4 or Alt+F4 it took was
# lost, and the quit question never came).
editing_ends
wait_level "no lesson before the quit" calm
game_quit
echo "the level editor's drag, save and restart: passed"
