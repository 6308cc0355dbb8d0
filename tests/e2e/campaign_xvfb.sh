#!/usr/bin/env bash
# campaign_xvfb.sh <brannoc> <run folder> <test home> <answer>, run under
# Xvfb: a new player plays the whole demo campaign, from the first start to
# the campaign's end, as a player would: every level in its play mode, the
# comics, the quest dialogs (the keeper's question answered with answer
# <answer>, 0 or 1, so that the runs of the two test trees take the two
# branches), the scenario scenes, and the mini-games (gears and pipe from
# the demo content's solutions file, the puzzle's pieces and the chain
# game's slides from the screen probe), one of them also from a chest of the
# four-lock level. The game is left once mid-chapter, while the keeper's
# dialog shows (Alt+F4, Return), and started again: Play and the continue
# answer bring the dialog back.
#
# The run is driven by two probe files: the screen probe
# (BRANNOC_SCREEN_PROBES: the top screen, whether it has settled, its
# controls and the mini-game's state) and the level's probe
# (BRANNOC_SCENE_PROBES: the objects a tip would point at). Whatever screen
# is on top is answered: a lesson by its OK, a completion box by Continue,
# the pause screen by Space. It ends with the best results shown after the
# ending's comics, and a last quit with status 0. A crash, an error status,
# a screen the campaign never shows or a screen that stays too long fails,
# with the probes and a screenshot. Every wait is bounded.
set -euo pipefail
game=$1
run=$2
home=$3
answer=$4
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lib.sh"

game_session campaign
export BRANNOC_SCENE_PROBES="$work/scene.tsv"
sed -i 's|debug_keys="true"|& skip_logo="true"|' "$program/config/config.cfg.xml"
grep -q 'skip_logo="true"' "$program/config/config.cfg.xml" || fail "the logo switch is not set"
solutions="$run/demo_solutions.tsv"
[[ -f "$solutions" ]] || fail "no $solutions"
start_seconds=$SECONDS

say() { echo "[$((SECONDS - start_seconds)) s] $*"; }

# read_scene: the level's probe into p_* and the array points (x, y, name);
# false without a file.
read_scene() {
  p_frame="" p_screen="" p_mode="" p_left="" p_paused="" p_error=""
  points=() ghosts=() scene_lines=()
  { mapfile -t scene_lines < "$BRANNOC_SCENE_PROBES"; } 2> /dev/null || return 1
  local line key rest
  for line in "${scene_lines[@]}"; do
    split_line "$line"
    case "$key" in
      frame) p_frame=$rest ;;
      screen) p_screen=$rest ;;
      mode) p_mode=$rest ;;
      left) p_left=$rest ;;
      paused) p_paused=$rest ;;
      error) p_error=$rest ;;
      click) points+=("$rest") ;;
      ghost) ghosts+=("$rest") ;;
    esac
  done
  [[ -n "$p_frame" ]]
}

# stuck <what>: fails with both probes and a screenshot.
stuck() {
  echo "FAIL: $*" >&2
  echo "--- screen probe:" >&2
  printf '%s\n' "${screen_lines[@]:-(none)}" >&2
  echo "--- level probe:" >&2
  printf '%s\n' "${scene_lines[@]:-(none)}" >&2
  if kill -0 "$pid" 2> /dev/null; then
    take_shot
    check_failed "${s_screen:-unknown}" "$*" "$shot"
  fi
  fail "$*"
}

# control_at <name> [n]: the centre of the nth (from 0) visible enabled
# control of that name into cx, cy; false when there is none.
control_at() {
  local want=$1 nth=${2:-0} entry f
  for entry in "${controls[@]}"; do
    [[ "${entry%%$'\t'*}" == "$want" ]] || continue
    fields "$entry"   # name x y w h enabled
    [[ "${f[5]:-}" == 1 ]] || continue
    if ((nth-- == 0)); then
      cx=$((f[1] + f[3] / 2)) cy=$((f[2] + f[4] / 2))
      return 0
    fi
  done
  return 1
}
has_control() { control_at "$@"; }

# press_control <name> [n]: a click on it (the click waits until the game
# has taken it).
press_control() {
  control_at "$@" || stuck "no control $1 on $s_screen"
  click "$cx" "$cy"
}

# after_input: waits until the game has taken the input just sent.
after_input() { input_taken; }

# drag <x1> <y1> <x2> <y2>: press, a first step, the way, release, each
# taken by the game before the next is sent (a game picks a piece up in the
# step after the press).
drag() {
  xdotool mousemove --window "$window" "$1" "$2"
  input_taken
  xdotool mousedown 1
  input_taken
  xdotool mousemove --window "$window" $(($1 + ($3 != $1 ? 1 : 0))) $(($2 + ($4 != $2 ? 1 : 0)))
  input_taken
  xdotool mousemove --window "$window" $((($1 + $3) / 2)) $((($2 + $4) / 2))
  input_taken
  xdotool mousemove --window "$window" "$3" "$4"
  input_taken
  xdotool mouseup 1
  input_taken
  pointer_away
}

# mini_line <keyword> [first field [second field]]: the first mini-game
# line that matches, its fields into the array m (the keyword first).
mini_line() {
  local entry f
  for entry in "${mini[@]}"; do
    [[ "${entry%%$'\t'*}" == "$1" ]] || continue
    fields "$entry"
    m=("${f[@]}")
    [[ $# -lt 2 || "${m[1]}" == "$2" ]] || continue
    [[ $# -lt 3 || "${m[2]}" == "$3" ]] || continue
    return 0
  done
  return 1
}

# The demo boards' solutions: gears (point, type) and pipe (row, column,
# orientation) rows of the solutions file.
mapfile -t gears_rows < <(awk -F '\t' '$1 == "gears_1" { print $2 "\t" $3 }' "$solutions")
mapfile -t pipe_rows < <(awk -F '\t' '$1 == "pipe_1" { print $2 "\t" $3 "\t" $4 }' "$solutions")
((${#gears_rows[@]} > 0 && ${#pipe_rows[@]} > 0)) || fail "the solutions file lacks the gears or the pipe rows"

# One move of the mini-game on top; false when there is nothing to do now.
play_gears() {
  local row point type f
  for row in "${gears_rows[@]}"; do
    fields "$row"
    point=${f[0]} type=${f[1]:-}
    mini_line point "$point" || stuck "no gear point $point"
    [[ "${m[4]}" == 1 ]] || continue
    local px=${m[2]} py=${m[3]}
    mini_line gear "$type" || return 1   # the gear may still be on its way back
    drag "${m[2]}" "${m[3]}" "$px" "$py"
    return 0
  done
  return 1
}
play_pipe() {
  local row r c o entry f
  for entry in "${mini[@]}"; do
    [[ "${entry%%$'\t'*}" == cell ]] || continue
    fields "$entry"
    [[ "${f[4]:-}" == 0 ]] && return 0   # an element still turns
  done
  for row in "${pipe_rows[@]}"; do
    fields "$row"
    r=${f[0]} c=${f[1]:-} o=${f[2]:-}
    mini_line cell "$r" "$c" || stuck "no pipe cell $r,$c"
    [[ "${m[3]}" == "$o" ]] && continue
    click "${m[5]}" "${m[6]}"
    return 0
  done
  return 1
}
play_drag() {
  mini_line busy 1 && return 0
  mini_line drag || return 1
  drag "${m[1]}" "${m[2]}" "${m[3]}" "${m[4]}"
}

# One find in the level: the tip's object clicked (a pair's two in the
# search for pairs) until the finds left go down; false when the level
# probe has nothing to click yet. A big ghost is clicked away first; quick
# clicks raise the error meter (a full one costs a foul), so each find waits
# for it to fall back to 0.
play_level_step() {
  read_scene || return 1
  [[ "$p_screen" == menu/game && "$p_paused" == 0 ]] || return 1
  local x y f
  if ((${#ghosts[@]} > 0)); then
    fields "${ghosts[0]}"
    click "${f[0]}" "${f[1]}"
    return 0
  fi
  [[ "$p_error" == 0.000 && ${#points[@]} -gt 0 ]] || return 1
  local before=$p_left n=1 point
  [[ "$p_mode" == 1 ]] && n=2
  for point in "${points[@]:0:$n}"; do
    fields "$point"
    click "${f[0]}" "${f[1]}"
  done
  # The find is told within a few frames; sixty drawn frames without it,
  # the tip's objects are read again.
  local from=$p_frame start=$SECONDS
  while ((SECONDS - start < e2e_wait)); do
    alive
    nap 0.1
    if ! read_scene; then
      read_screen && [[ "$s_screen" != menu/game ]] && break
      continue
    fi
    [[ -n "$p_left" && -n "$before" && "$p_left" -lt "$before" ]] && break
    [[ "$p_screen" != menu/game ]] && break
    ((p_frame >= from + 60)) && break
  done
  return 0
}

quit_game() {   # Alt+F4, the question, Return: status 0
  xdotool key --clearmodifiers alt+F4
  wait_for "the quit question after Alt+F4" on_screen menu/confirm-close-game
  xdotool key Return
  local start=$SECONDS
  while kill -0 "$pid" 2> /dev/null; do
    ((SECONDS - start < e2e_wait)) || stuck "Return on the quit question did not end the game"
    nap 0.1
  done
  local status=0
  wait "$pid" || status=$?
  pid=""
  [[ "$status" == 0 ]] || fail "the game ended with status $status"
  rm -f "$BRANNOC_SCREEN_PROBES" "$BRANNOC_SCENE_PROBES"
}

# What the run has seen.
declare -A seen=()
note() { seen[$1]=$((${seen[$1]:-0} + 1)); }
restarted=0
answered=0
chest_opened=0 chest_frame=""
ended=0
last_screen="" last_arrival="" arrived=$SECONDS last_step=0
levels=() last_level=""

game_start
launched=$SECONDS
say "started"
while true; do
  alive
  if ! read_screen; then
    ((SECONDS - launched < e2e_wait)) || stuck "no screen probe within ${e2e_wait} s of the start"
    nap 0.1
    continue
  fi
  if [[ "$s_screen" != "$last_screen" ]]; then
    say "screen $s_screen"
    last_screen=$s_screen
    # An arrival; a lesson or the pause over a screen, and the way back,
    # are none: the time on a screen counts from its arrival.
    # The logos (skipped here, on top for a step) have no skin node.
    if [[ -n "$s_screen" && "$s_screen" != menu/empty_screen && "$s_screen" != menu/game-pause &&
          "$s_screen" != "$last_arrival" ]]; then
      note "$s_screen"
      last_arrival=$s_screen arrived=$SECONDS
    fi
  fi
  if [[ "$s_screen" == menu/game && -n "$s_level" && "$s_level" != "$last_level" ]]; then
    levels+=("$s_level")
    last_level=$s_level
  fi
  # A level plays for minutes at most; any other screen waits less.
  limit=$e2e_wait
  [[ "$last_arrival" == menu/game || "$last_arrival" == menu/minigames/* ]] && limit=$((2 * e2e_wait))
  ((SECONDS - arrived < limit)) || stuck "the screen $last_arrival stayed ${limit} s"
  if [[ "$s_settled" != 1 || "$s_step" == "$last_step" ]]; then
    nap 0.05
    continue
  fi
  last_step=$s_step

  # Lessons and completion boxes, over whatever screen.
  if has_control menu/tutor/tooltip/ok; then
    press_control menu/tutor/tooltip/ok
    continue
  fi
  case "$s_screen" in
    menu/new-player)
      xdotool type --delay 100 Ann
      input_taken
      xdotool key Return
      after_input ;;
    menu/main)
      if ((ended)); then
        break
      fi
      press_control menu/main/play ;;
    menu/continue-saved-game)
      ((restarted)) || stuck "the continue question before any restart"
      press_control menu/continue-saved-game/load-saved-game ;;
    menu/comics)
      press_control menu/comics/next ;;
    menu/campaign)
      found=""
      for entry in "${controls[@]}"; do
        [[ "$entry" == menu/campaign/level-button/* ]] && { found=${entry%%$'\t'*}; break; }
      done
      [[ -n "$found" ]] || { nap 0.1; continue; }
      say "level button $found"
      press_control "$found" ;;
    menu/quest_dialog)
      if ((!restarted)); then
        # Left mid-chapter while the keeper speaks; started again, the
        # dialog comes back.
        say "leaving the game at the dialog"
        quit_game
        restarted=1
        game_start
        launched=$SECONDS
        say "started again"
        continue
      fi
      if has_control menu/quest_dialog/answer; then
        answered=1
        say "answer $answer"
        press_control menu/quest_dialog/answer "$answer"
      elif has_control menu/quest_dialog/ok; then
        press_control menu/quest_dialog/ok
      elif has_control menu/quest_dialog/next; then
        press_control menu/quest_dialog/next
      else
        stuck "a dialog page without answers, OK or Next"
      fi ;;
    menu/scenario-action)
      press_control menu/scenario-action/next ;;
    menu/LevelCompleteScreen)
      rm -f "$BRANNOC_SCENE_PROBES"
      press_control menu/LevelCompleteScreen/continue ;;
    menu/game-pause)
      xdotool key space
      after_input ;;
    "" | menu/loading | menu/LevelLoadingScreen)
      nap 0.1 ;;
    menu/game)
      # The four-lock level: one chest's mini-game from the level too.
      # The chest counts as opened once its game shows: a lesson that comes
      # up as the chest is clicked takes the click, and the chest is clicked
      # again when 180 drawn frames pass with the level still on top.
      # The level is played only once the chest's game has been.
      if ((!chest_opened)) && [[ "$s_level" == */four_locks ]] && read_scene && [[ "$p_screen" == menu/game ]]; then
        if [[ -n "$chest_frame" && "$p_frame" -lt $((chest_frame + 180)) ]]; then
          nap 0.1
          continue
        fi
        chest=$(awk -F '\t' '$1 == "four_locks/chest_gears" { print int($2 + $4 / 2), int($3 + $5 / 2) }' \
                "$run/demo_probes.tsv")
        [[ -n "$chest" ]] || fail "demo_probes.tsv has no four_locks/chest_gears"
        say "the gears chest clicked"
        chest_frame=$p_frame
        # shellcheck disable=SC2086
        click $chest
        after_input
        continue
      fi
      play_level_step || nap 0.1 ;;
    menu/minigames/*)
      [[ "$s_mini" == gears && -n "$chest_frame" ]] && chest_opened=1
      case "$s_mini" in
        gears) play_gears || nap 0.1 ;;
        pipe) play_pipe || nap 0.1 ;;
        puzzle | wobbin) play_drag || nap 0.1 ;;
        *) stuck "a mini-game screen without its game" ;;
      esac ;;
    menu/wobbin_need_shuffle)
      press_control menu/wobbin_need_shuffle/ok ;;
    menu/best-results)
      ended=1
      say "the campaign is over: best results"
      press_control menu/best-results/cancel ;;
    *)
      stuck "a screen the campaign should not show: $s_screen" ;;
  esac
done
quit_game
say "quit"

# What the campaign showed, against what its file holds: the levels in
# order (the keeper's answer picks the branch's), the comics (the opening,
# the keeper's, the first chapter's end, the ending), the dialogs (the
# keeper's twice, around the restart), the scenes and the mini-games.
branch=(by_keys_2 by_image_2)
expected=(by_image_2 by_title_2 search_pairs_2 search_differences_2 by_keys_2 by_title_1 by_keys_1 by_image_1
          four_locks search_pairs_1 search_differences_1 by_title_2 "${branch[$answer]}" dark_1)
[[ "${levels[*]##*/}" == "${expected[*]}" ]] || fail "levels played: ${levels[*]##*/}; expected: ${expected[*]}"
check_seen() {   # check_seen <what> <count>
  [[ "${seen[$1]:-0}" == "$2" ]] || fail "$1 seen ${seen[$1]:-0} times, not $2"
}
check_seen menu/comics 4
check_seen menu/quest_dialog $((answer == 0 ? 4 : 3))
check_seen menu/scenario-action $((answer == 0 ? 1 : 2))
check_seen menu/minigames/pipe 1
check_seen menu/minigames/gears 2
check_seen menu/minigames/puzzle 1
check_seen menu/minigames/wobbin 1
check_seen menu/best-results 1
check_seen menu/continue-saved-game 1
((restarted && answered)) || fail "the run never answered the keeper after the restart"
echo "the whole demo campaign, answer $answer: passed ($((SECONDS - start_seconds)) s)"
