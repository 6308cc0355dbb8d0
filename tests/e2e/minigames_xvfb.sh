#!/usr/bin/env bash
# minigames_xvfb.sh <brannoc> <screen_check> <run folder> <test home>, run
# under Xvfb: the four demo mini-games played from the demo's four-lock
# level, as a player reaches it, with the developer switch on. The game runs
# from a copy of the run folder (tests/e2e/lib.sh) whose configuration sets
# "debug/@cheating" and "debug/@start_group_index" to the four-lock level's
# group: the campaign map then counts the groups before it as played, so a
# new player's map shows that group, whose first level button opens the
# level.
#
#   map           after the new player, Play and the comics: the level's button
#   level         the four chests, closed (their probes "four_locks/<chest>")
#   each chest    a click on it opens its game's screen: the game's background
#                 (at least 6 of 16 points spread over the screen; the
#                 puzzle's pieces lie anywhere around the frame) and a board
#                 probe; 'C' (a developer key) completes the game, its box
#                 shows; Continue brings the level back and the chest opens
#                 (".../open")
#   pipe          first closed with the close button: the level comes back
#                 with the chest still locked
#   quit          Alt+F4, the question, Return: status 0
#
# A failed check names the screen and the probe and keeps the screenshot.
# Every wait is bounded.
set -euo pipefail
game=$1
checker=$2
run=$3
home=$4
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# The four-lock level's group in the first chapter: the last group element
# before the level's game action.
campaign_file="$run/data/logic/levels/campaign.xml"
group=$(sed -n '/<chapter0/,/<\/chapter0>/p' "$campaign_file" | grep -o '<group[0-9]*\|fname="four_locks"' |
        grep -B1 'four_locks' | head -n 1 | tr -dc 0-9 || true)
[[ -n "$group" ]] || { echo "FAIL: the first chapter of $campaign_file has no four_locks level" >&2; exit 1; }
# Its button: button_four_locks, the first chapter's node after the play
# modes' five.
lock_button=menu/campaign/level-button/chapter0/button8

game_session minigames
# The level's probe file names the ok buttons of open lesson tooltips.
export BRANNOC_SCENE_PROBES="$work/probes.tsv"
sed -i "s|debug_keys=\"true\"|& cheating=\"true\" skip_logo=\"true\" start_group_index=\"$group\"|" \
  "$program/config/config.cfg.xml"
grep -q "start_group_index=\"$group\"" "$program/config/config.cfg.xml" || fail "the developer switch is not set"
game_start

# probe_centre <name>: the centre of the probe's rectangle, "x y".
probe_centre() {
  awk -F '\t' -v n="$1" '$1 == n { print int($2 + $4 / 2), int($3 + $5 / 2); found = 1 }
                         END { exit !found }' "$run/demo_probes.tsv" || fail "demo_probes.tsv has no probe $1"
}

# first_ok: the first open lesson tooltip's ok button in the probe file into
# ok_now, "x y" in whole pixels (empty when none is open).
first_ok() {
  local line lines=() f
  ok_now=""
  { mapfile -t lines < "$BRANNOC_SCENE_PROBES"; } 2> /dev/null || return 0
  for line in "${lines[@]}"; do
    [[ "${line%%$'\t'*}" == ok ]] || continue
    fields "$line"
    ok_now="${f[1]%%.*} ${f[2]%%.*}"
    return 0
  done
}
ok_moved() { first_ok; [[ "$ok_now" != "$ok_at" ]]; }

# close_tooltip_now: the first open lesson tooltip the probe file names (the
# level's or the mini-game screen's) closed by its ok button, waiting until
# the probe no longer names that button (or a hundred update steps have
# passed); false when none is open.
close_tooltip_now() {
  first_ok
  ok_at=$ok_now
  [[ -n "$ok_at" ]] || return 1
  echo "lesson tooltip closed at ($ok_at)"
  # shellcheck disable=SC2086
  click $ok_at
  # A hundred update steps later it is read again, whatever the probe says.
  local from=$s_step
  wait_for "the lesson tooltip at ($ok_at) closed" eval 'ok_moved || steps_past $((from + 100))'
  return 0
}

# close_tooltips: lesson tooltips over the level (they hold its play) closed
# by their ok buttons, as the probe file gives them, a few at most.
close_tooltips() {
  for _ in 1 2 3 4 5; do
    close_tooltip_now || return 0
  done
}

# act_until <screen> <command...> -- <checks...>: once the screen on top has
# settled, runs the command, then screenshots until one passes the checks;
# the command is run again (three times at most) only while the probe still
# shows the same screen, settled, a hundred update steps after it: an input
# that came while a screen was still sliding in is not taken.
act_until() {
  local screen=$1 command=() n from top start
  shift
  while [[ "$1" != "--" ]]; do command+=("$1"); shift; done
  shift
  for n in 1 2 3; do
    wait_for "a settled screen before: ${command[*]}" settled
    top=$s_screen
    "${command[@]}"
    input_taken
    from=$s_step start=$SECONDS
    while ((SECONDS - start < e2e_wait)); do
      # A lesson that comes back dims the screen until closed.
      close_tooltip_now || true
      take_shot
      if "$checker" "$shot" "$run" "$screen" "$@" > "$work/report.txt" 2>&1; then
        keep_shot "$screen"
        echo "$screen: passed (${shot##*/}, ${SECONDS} s)"
        return 0
      fi
      read_screen && on_screen "$top" && steps_past $((from + 100)) && break
      nap 0.2
    done
    ((n < 3)) && echo "$screen: not yet; again"
  done
  check_failed "$screen" "$(cat "$work/report.txt")" "$shot"
}

# background_shows <background probe>: the last screenshot shows the
# picture at 6 or more of 16 points spread over the screen (the checker
# reports each point that fails on a line of its own).
background_shows() {
  local checks=() x y failed
  for x in 20 220 580 780; do
    for y in 20 140 460 580; do
      checks+=("$1@$x,$y")
    done
  done
  failed=$("$checker" "$shot" "$run" background "${checks[@]}" 2>&1 | grep -c '^background: ' || true)
  ((16 - failed >= 6))
}

# open_minigame <chest> <type> <board checks...>: the chest clicked until its
# game's screen shows the game's background and the board.
open_minigame() {
  local chest=$1 type=$2 background="data/gui/backgrounds/minigames/$2"
  shift 2
  local at
  at=$(probe_centre "four_locks/$chest")
  local from start
  for n in 1 2 3; do
    close_tooltips
    # shellcheck disable=SC2086
    click $at
    read_screen || true
    from=${s_step:-0} start=$SECONDS
    while ((SECONDS - start < e2e_wait)); do
      # The game's first lesson dims its screen until closed.
      close_tooltip_now || true
      take_shot
      if "$checker" "$shot" "$run" "$type" "$@" > "$work/report.txt" 2>&1 && background_shows "$background"; then
        keep_shot "$type"
        echo "$type: passed (${shot##*/}, ${SECONDS} s)"
        return 0
      fi
      # Still the level, settled, long after the click: it was not taken.
      read_screen && on_screen menu/game && steps_past $((from + 100)) && break
      nap 0.2
    done
    ((n < 3)) && echo "$type: not shown; the chest clicked again"
  done
  check_failed "$type" "no background or no board: $(cat "$work/report.txt")" "$shot"
}

message=(menu/dialogs/message@10,120 menu/dialogs/message@400,120 menu/dialogs/message@400,190)
# The completion box's Continue (the message box at 190, 200; its button at
# 135, 144, 150 × 40) and the mini-game screen's close button (800 − 140 −
# 20 from the left, 20 down).
continue_at=(400 364)
close_at=(710 38)

# win <chest> <type>: 'C', the completion box, Continue: the chest opens.
win() {
  act_until "$2 complete" xdotool key C -- "${message[@]}"
  act_until "$2 won" click "${continue_at[@]}" -- "four_locks/$1/open"
}

name_new_player Ann
main_menu_checks
expect "main menu" menu/main "${menu_checks[@]}"
click 400 274
pass_comics data/gui/backgrounds/chapter0 "$lock_button"
# shellcheck disable=SC2046
act_until level click $(probe_centre "$lock_button") -- \
  four_locks/chest_gears four_locks/chest_pipe four_locks/chest_puzzle four_locks/chest_wobbin

open_minigame chest_gears gears gears_1/start
win chest_gears gears

open_minigame chest_pipe pipe pipe_1/source
act_until "pipe closed" click "${close_at[@]}" -- four_locks/chest_pipe
open_minigame chest_pipe pipe pipe_1/source
win chest_pipe pipe

open_minigame chest_puzzle puzzle puzzle_1/back
win chest_puzzle puzzle

open_minigame chest_wobbin wobbin 'data/gui/backgrounds/minigames/wobbin!260,160,280,280'
win chest_wobbin wobbin

game_quit
echo "the four mini-games from the four-lock level: passed"
