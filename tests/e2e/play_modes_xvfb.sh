#!/usr/bin/env bash
# play_modes_xvfb.sh <brannoc> <screen_check> <run folder> <test home>, run
# under Xvfb: a new player plays the demo campaign's opening group, one
# level per play mode, in the real window. The game writes its probe file
# (BRANNOC_SCENE_PROBES) after every drawn frame of a level: the script clicks
# where it says the tip's objects are, closes lesson tooltips by their ok
# buttons, and checks every find in the game's own F11 screenshots: the task's
# element, cut from the screenshot before the click, is gone from the tasks
# column once its fade has ended (in the counting modes, the old count is).
#
#   Ann created (a first start on the software display: no OpenGL driver
#   is mapped in the main menu), Play, the comics passed; then each level from its button on
#   the map to the level-complete screen, whose continue button brings back
#   the map without that button. In the search for pairs the error meter is
#   let fall to 0 before each pair.
#   The second level is left after two finds (Alt+F4, Enter: status 0, its
#   autosave written); started again, Play and the continue answer resume it
#   with the pause screen up; once that is closed the two found tasks are
#   done in the probe and out of the column; played to its end, its autosave
#   is gone.
#
# A failed check names the level, the step and the probe, keeps the
# screenshot under <test home>/e2e-failed and prints its path. Every wait is
# bounded.
set -euo pipefail
game=$1
checker=$2
run=$3
home=$4
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lib.sh"

game_session play-modes
export BRANNOC_SCENE_PROBES="$work/probes.tsv"
probe_file=$BRANNOC_SCENE_PROBES
# The tasks column with its frame, where the elements show.
column=560,0,240,116

# read_probe: the probe file's last frame into p_* and the arrays tasks, oks
# and points (each entry the line's fields after its keyword); its lines are
# kept in probe_lines for a failure's report. False when there is no file
# yet. The file is replaced whole each frame, so one read sees one frame.
read_probe() {
  p_frame="" p_screen="" p_mode="" p_paused="" p_error="" p_left="" p_done=""
  tasks=() oks=() points=() probe_lines=()
  { mapfile -t probe_lines < "$probe_file"; } 2> /dev/null || return 1
  local line key rest
  for line in "${probe_lines[@]}"; do
    split_line "$line"
    case "$key" in
      frame) p_frame=$rest ;;
      screen) p_screen=$rest ;;
      mode) p_mode=$rest ;;
      paused) p_paused=$rest ;;
      error) p_error=$rest ;;
      left) p_left=$rest ;;
      "done") p_done=$rest ;;
      task) tasks+=("$rest") ;;
      ok) oks+=("$rest") ;;
      click) points+=("$rest") ;;
    esac
  done
}

# level_failed <step> <report>: names the level, the step and the probe,
# keeps a screenshot and fails.
level_failed() {
  echo "FAIL: level $level ($mode_name), $1: $2" >&2
  echo "--- probe:" >&2
  if ((${#probe_lines[@]} > 0)); then printf '%s\n' "${probe_lines[@]}" >&2; else echo "(none)" >&2; fi
  take_shot
  check_failed "level $level $1" "$2" "$shot"
}

# wait_probe <step> <condition...>: reads the probe until the condition (a
# command over the p_* values) holds, $e2e_wait seconds at most; lesson
# tooltips that come meanwhile are closed.
wait_probe() {
  local step=$1
  shift
  local start=$SECONDS x y f
  while ((SECONDS - start < e2e_wait)); do
    alive
    if read_probe; then
      "$@" && return 0
      if ((${#oks[@]} > 0)); then
        fields "${oks[0]}"
        x=${f[0]} y=${f[1]:-}
        echo "level $level: lesson tooltip closed at ($x, $y)"
        click "$x" "$y"
      fi
    fi
    nap 0.1
  done
  level_failed "$step" "waited ${e2e_wait} s for: $*"
}

playing() { [[ "$p_screen" == menu/game && "$p_paused" == 0 ]]; }
# The column at rest: every element fully shown and none fading out.
column_at_rest() {
  playing || return 1
  local task f
  for task in "${tasks[@]}"; do
    fields "$task"   # id, left, top, right, bottom, alpha, done
    [[ "${f[5]:-}" == 255 && "${f[6]:-}" == 0 ]] || return 1
  done
  return 0
}
# tasks_text: the column's lines as one text, into tasks_now.
tasks_text() {
  local IFS=$'\n'
  tasks_now="${tasks[*]}"
}
complete() { [[ "$p_screen" == menu/LevelCompleteScreen ]]; }
error_zero() { [[ "$p_error" == 0.000 ]]; }
fewer_left() { [[ -n "$p_left" && "$p_left" -lt "$left_before" ]]; }

# column_still: the column at rest in three readings of the probe, ten drawn
# frames apart, its elements unchanged (a refill may add one right after a
# rest).
column_still() {
  local before from
  column_at_rest || return 1
  tasks_text
  before=$tasks_now
  for _ in 1 2; do
    from=$p_frame
    while read_probe && ((p_frame < from + 10)); do
      alive
      nap 0.05
    done
    column_at_rest || return 1
    tasks_text
    [[ "$tasks_now" == "$before" ]] || return 1
  done
}

# cut_column: a screenshot of the settled column, and each element cut from
# it into $work/cut-<id>.png; ids_before lists them. The probe is read again
# after the screenshot: a column that moved meanwhile is shot again.
cut_column() {
  local task id l t r b before tries=0
  while true; do
    ((tries++ < 5)) || level_failed "find $((finds + 1)): the column" "never still around a screenshot"
    wait_probe "find $((finds + 1)): the column settles" column_still
    tasks_text
    before=$tasks_now
    take_shot
    read_probe && tasks_text && [[ "$tasks_now" == "$before" ]] && break
  done
  shot_before=$shot
  ids_before=()
  rm -f "$work"/cut-*.png
  for task in "${tasks[@]}"; do
    IFS=$'\t' read -r id l t r b _ _ <<< "$task"
    ((r > l && b > t)) || continue
    "$checker" --cut "$shot" "$l,$t,$((r - l)),$((b - t))" "$work/cut-$id.png" ||
      level_failed "cutting task $id" "screen_check --cut failed"
    ids_before+=("$id")
  done
}

# find_failed <report>: keeps the screenshot before the click too.
find_failed() {
  mkdir -p "$kept"
  cp "$shot_before" "$kept/level-$level-find-$finds-before-$(date +%s).png"
  echo "FAIL: the screenshot before the click is kept beside it" >&2
  check_failed "level $level find $finds" "$1" "$shot"
}

# check_find: once the column is at rest again, the element of the task
# found is gone: each element that left the probe no longer shows in the
# column, and at least one element cut before the click shows no more (a
# count changed).
check_find() {
  # The last find may bring the level-complete screen first.
  wait_probe "find $finds: the column settles" eval 'column_still || complete'
  take_shot
  local id task gone=0 still
  for id in "${ids_before[@]}"; do
    still=0
    for task in "${tasks[@]}"; do
      [[ "${task%%$'\t'*}" == "$id" ]] && still=1
    done
    if "$checker" --absent "$shot" "$work/cut-$id.png" "$column" > "$work/report.txt" 2>&1; then
      gone=1
    elif ((still == 0)); then
      find_failed "task $id left the column but $(cat "$work/report.txt")"
    fi
  done
  ((gone == 1)) || find_failed "every element cut before the click ($(echo "${ids_before[@]}")) still shows"
  echo "level $level: find $finds checked (${shot##*/})"
}

# find_one: clicks the probe's points for one find (a pair's two objects in
# the search for pairs, one object otherwise) until the finds left go down;
# each try bounded.
find_one() {
  local tries=0
  while true; do
    ((tries++ < 8)) || level_failed "find $((finds + 1))" "no find after 8 tries"
    wait_probe "find $((finds + 1)): play" playing
    if [[ "$mode" == 1 ]]; then
      wait_probe "find $((finds + 1)): the error meter falls to 0" error_zero
    fi
    cut_column
    ((${#points[@]} > 0)) || { nap 0.3; continue; }
    left_before=$p_left
    local point x y
    local count_=1
    [[ "$mode" == 1 ]] && count_=${#points[@]}
    local f
    for point in "${points[@]:0:$count_}"; do
      fields "$point"
      click "${f[0]}" "${f[1]}"
    done
    # The find is told within a few frames; sixty drawn frames without it,
    # the tip's objects are read again.
    local from=$p_frame start=$SECONDS
    while ((SECONDS - start < e2e_wait)); do
      alive
      if read_probe; then
        if fewer_left; then
          finds=$((finds + 1))
          check_find
          return 0
        fi
        ((p_frame >= from + 60)) && break
      fi
      nap 0.1
    done
    echo "level $level: no find yet; trying again"
  done
}

# level_button <n>: the centre of the map's level button n.
level_button() {
  local row
  row=$(awk -F'\t' -v name="menu/campaign/level-button/chapter0/button$1" '$1 == name' "$run/demo_probes.tsv")
  [[ -n "$row" ]] || fail "no probe of level button $1"
  IFS=$'\t' read -r _ bx by bw bh _ <<< "$row"
  bx=$((bx + bw / 2)) by=$((by + bh / 2))
}

# start_level <n> <mode>: the level's button clicked (again while no level
# shows) until its level plays.
start_level() {
  level=$1 mode=$2
  mode_name=$(echo "by-title pairs differences by-image by-keys" | cut -d' ' -f$((mode + 1)))
  level_button $((3 + level))
  rm -f "$probe_file"
  # Clicked again only while the map still shows the button: a click on the
  # level would be a bad click.
  local tries=0 start
  while true; do
    ((tries++ < 3)) || level_failed "its button" "no level after 3 clicks on ($bx, $by)"
    click "$bx" "$by"
    start=$SECONDS
    while ((SECONDS - start < e2e_wait)) && [[ ! -f "$probe_file" ]]; do
      alive
      nap 0.1
    done
    [[ -f "$probe_file" ]] && break
    take_shot
    "$checker" "$shot" "$run" map "menu/campaign/level-button/chapter0/button$((3 + level))" > /dev/null 2>&1 ||
      level_failed "its button" "no level and no button after clicking ($bx, $by)"
  done
  wait_probe "the start" playing
  [[ "$p_mode" == "$mode" ]] || level_failed "the start" "play mode $p_mode, not $mode"
  finds=0
  echo "level $level ($mode_name): playing"
}

# finish_level: the level-complete screen, its continue button (centred on
# the screen: the message box's only button) clicked once the screen has
# settled, and the map without the level's button. Continue is clicked again
# only while the screen still shows: once the map is back, the same place
# may be another level's button.
finish_level() {
  wait_probe "the level-complete screen" complete
  wait_for "the level-complete screen, settled" on_screen menu/LevelCompleteScreen
  local map=(data/gui/backgrounds/chapter0@700,150 "menu/campaign/level-button/chapter0/button$((3 + level))!0,0,64,64")
  retry_until "the map after level $level" 'on_screen menu/campaign' click 400 364
  pointer_away
  expect "map after level $level" menu/campaign "${map[@]}"
  echo "level $level ($mode_name): complete, its button gone from the map"
}

autosaves() { { find "$player_folder" -path '*autosave*' -type f -name 'level*' 2>/dev/null || true; } | wc -l; }

game_start
pass_logo
name_new_player Ann
main_menu_checks
expect "main menu" menu/main "${menu_checks[@]}"
# A first start: its 3D test ran, in a child process.
no_opengl_mapped "the first start"
click 400 274
pass_comics

# The opening group's levels in their order on the map, with their play
# modes (0 by title, 1 pairs, 2 differences, 3 by image, 4 by keys).
modes=(3 0 1 2 4)
for level in 0 1 2 3 4; do
  start_level "$level" "${modes[$level]}"
  if ((level == 1)); then
    # Two finds, then the program is left and started again.
    find_one
    find_one
    read_probe
    found=$p_done
    game_quit
    (($(autosaves) == 1)) || fail "level $level: no autosave after quitting"
    echo "level $level: left after two finds (done: $found)"
    game_start
    pass_logo
    expect "main menu" menu/main "${menu_checks[@]}"
    click 400 274
    continue_saved_game "$probe_file"
    wait_probe "the resumed level's pause screen" eval '[[ "$p_screen" == menu/game-pause && "$p_paused" == 1 ]]'
    close_pause_screen
    wait_probe "the resumed level plays" playing
    [[ "$p_done" == "$found" ]] || level_failed "resumed" "done: '$p_done', not '$found'"
    for task in "${tasks[@]}"; do
      for id in $found; do
        [[ "${task%%$'\t'*}" != "$id" ]] || level_failed "resumed" "found task $id is in the column"
      done
    done
    finds=2
    echo "level $level: resumed with tasks $found done"
  fi
  while read_probe && ! complete && [[ "${p_left:-1}" != 0 ]]; do
    find_one
  done
  finish_level
  if ((level == 1)); then
    (($(autosaves) == 0)) || fail "level $level: its autosave is still there"
  fi
done

game_quit
echo "the five play modes, played from the map: passed"
