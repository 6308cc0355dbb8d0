#!/usr/bin/env bash
# play_checks_xvfb.sh <brannoc> <screen_check> <run folder> <test home>, run
# under Xvfb: what a new player meets around a level, checked in the game's
# own screenshots (F11) and its probe file. The configuration sets
# "debug/@cheating" (the level editor exists) and skips the logos.
#
#   first run (3D display, fresh folders)
#     the name question answered with a single Return once the probe says
#       its transition has ended, and the main menu comes
#     F3: the frame counter's box at the bottom right shows a white text
#     the by-title level from the map: one find by the probe's click points
#       (the lesson on the list is learnt); F4: while the level is edited no
#       lesson comes for 16 s, though the hint's comes 10 s after the objects
#       are ready; F4 ends editing, and 8 s more of play, well past 15 s,
#       bring no lesson on an object to open (the level has only its
#       picture)
#     Map, then the differences level: with the pointer at two places of the
#       left picture, the probe gives the second cursor's place in the right
#       one, and the screenshot shows something there that is gone once the
#       pointer has moved
#     Alt+F4 and Return: the game ends with status 0 and asks nothing about
#       the 3D acceleration the options chose at start (nothing on stderr)
#   second run (the options without 3D acceleration), started three times
#     no OpenGL driver is loaded (the 3D test's verdict is stored); F11
#     writes screenshots and the main menu shows in them (the window
#     keeps the keys); the first time F8's
#     video statistics say the 3D mode is off and the frame counter's text
#     shows; the game ends each time without the acceleration question
#
# Every wait is bounded.
set -euo pipefail
game=$1
checker=$2
run=$3
home=$4
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lib.sh"

game_session play-checks 3d
export BRANNOC_SCENE_PROBES="$work/probes.tsv"
probe_file=$BRANNOC_SCENE_PROBES
sed -i 's|debug_keys="true"|& cheating="true" skip_logo="true"|' "$program/config/config.cfg.xml"
grep -q 'cheating="true"' "$program/config/config.cfg.xml" || fail "the developer switch is not set"

# probe_lines: the probe file's lines into lines (one frame: the file is
# replaced whole), and into field, by keyword, the fields after the first
# line of each keyword, tab-separated (${field[<keyword>]-} is empty when
# the frame has none); false without a file.
declare -A field=()
probe_lines() {
  local line key rest
  lines=()
  field=()
  { mapfile -t lines < "$probe_file"; } 2> /dev/null || return 1
  for line in "${lines[@]}"; do
    split_line "$line"
    [[ -z "$key" || -v "field[$key]" ]] || field[$key]=$rest
  done
  ((${#lines[@]} > 0))
}
# The level plays with no lesson over it.
calm() {
  [[ "${field[screen]-}" == menu/game && "${field[paused]-}" == 0 && -z "${field[ok]-}" ]]
}

# no_open_lesson <step>: the lesson on the object to open (12) is not on
# screen: the levels played here have nothing to open, only their picture.
no_open_lesson() {
  local line
  for line in "${lines[@]}"; do
    if [[ "$line" == $'lesson\t12' ]]; then
      take_shot
      check_failed "$1" "the lesson on the object to open, in a level with nothing to open" "$shot"
    fi
  done
}

# calm_level <step>: waits for calm, closing lessons by their OK buttons
# meanwhile, $e2e_wait seconds at most.
calm_level() {
  local start=$SECONDS ok
  while ((SECONDS - start < e2e_wait)); do
    alive
    if probe_lines; then
      no_open_lesson "$1"
      calm && return 0
      ok=${field[ok]-}
      if [[ -n "$ok" ]]; then
        echo "$1: lesson tooltip closed at (${ok//$'\t'/, })"
        # shellcheck disable=SC2086
        click ${ok//$'\t'/ }
      fi
    fi
    nap 0.1
  done
  take_shot
  check_failed "$1" "no calm level in ${e2e_wait} s: ${lines[*]:-no probe}" "$shot"
}

# counter_shows <picture>: the frame counter's box, 50 × 17 pixels 10 from
# the bottom-right corner, is mostly black with some white text in it.
counter_shows() {
  local bright dark
  bright=$(convert "$1" -crop 50x17+740+573 +repage -colorspace Gray -threshold 70% -format '%[fx:mean]' info:)
  dark=$(convert "$1" -crop 50x17+740+573 +repage -colorspace Gray -threshold 10% -format '%[fx:1-mean]' info:)
  awk -v b="$bright" -v d="$dark" 'BEGIN { exit !(b > 0.03 && d > 0.4) }'
}

# check_counter <screen>: F3 on the settled screen, screenshots until the
# counter shows, F3 again.
check_counter() {
  wait_for "the $1 screen settled before F3" settled
  xdotool key F3
  input_taken
  local start=$SECONDS
  while ((SECONDS - start < e2e_wait)); do
    take_shot
    if counter_shows "$shot"; then
      echo "$1: the frame counter shows its text (${shot##*/})"
      xdotool key F3
      input_taken
      return 0
    fi
    nap 0.3
  done
  check_failed "$1 frame counter" "a black box without text, or none" "$shot"
}

# no_acceleration_question: the game asked nothing on stderr about keeping
# 3D acceleration.
no_acceleration_question() {
  if grep -q "keep Hardware Acceleration" "$work/err.txt"; then
    fail "the game asked whether to keep 3D acceleration at exit"
  fi
  echo "$1: no acceleration question"
}

# mirror_at <x> <y>: the pointer there, in the left picture; sets mx, my to
# the second cursor's place once the probe gives it at (x + 400, y), less a
# hot spot, with the level calm (lessons that come meanwhile are closed and
# the pointer put back).
mirror_at() {
  local start=$SECONDS m from
  while ((SECONDS - start < e2e_wait)); do
    calm_level "second cursor"
    from=${field[frame]-}
    xdotool mousemove --window "$window" "$1" "$2"
    # Thirty drawn frames for the probe to give it.
    while true; do
      probe_lines && calm || break
      ((${field[frame]-} <= from + 30)) || break
      m=${field[mirror]-}
      if [[ -n "$m" ]]; then
        IFS=$'\t' read -r mx my <<< "$m"
        ((mx > $1 + 400 - 40 && mx <= $1 + 400 && my > $2 - 40 && my <= $2)) && return 0
      fi
      nap 0.1
    done
  done
  take_shot
  check_failed "second cursor" "no second cursor for the pointer at ($1, $2): ${lines[*]:-no probe}" "$shot"
}

# --- first run -------------------------------------------------------------
game_start
new_player=(menu/new-player@400,200 menu/new-player@100,500 menu/new-player@700,100)
pointer_away
expect "new player" menu/new-player "${new_player[@]}"
xdotool type --delay 150 Ann
input_taken
xdotool key Return
main_menu_checks
expect "main menu after one Return" menu/main "${menu_checks[@]}"
check_counter "main menu"

click 400 274
pass_comics

# by_title: the search by title, the map's button 4; differences: the
# search for differences, its button 6.
start_level() {   # start_level <button> <name>
  local row bx by bw bh
  row=$(awk -F'\t' -v n="menu/campaign/level-button/chapter0/button$1" '$1 == n' "$run/demo_probes.tsv")
  [[ -n "$row" ]] || fail "no probe of the map's button $1"
  IFS=$'\t' read -r _ bx by bw bh _ <<< "$row"
  rm -f "$probe_file"
  for _ in 1 2 3; do
    click $((bx + bw / 2)) $((by + bh / 2))
    local start=$SECONDS
    while ((SECONDS - start < e2e_wait)); do
      [[ -f "$probe_file" ]] && break 2
      alive
      nap 0.1
    done
  done
  [[ -f "$probe_file" ]] || fail "the $2 level did not start"
  calm_level "the $2 level"
}

# find_one <name>: the probe's first click point clicked until the finds
# left go down (five tries at most).
find_one() {
  local left point px py
  for _ in 1 2 3 4 5; do
    calm_level "a find in the $1 level"
    left=${field[left]-}
    point=${field[click]-}
    [[ -n "$point" ]] || { nap 0.3; continue; }
    IFS=$'\t' read -r px py _ <<< "$point"
    click "$px" "$py"
    # The find is told within a few frames; sixty drawn frames without it,
    # the probe's points are read again.
    local from
    probe_lines && from=${field[frame]-}
    while probe_lines && ((${field[frame]-} <= ${from:-0} + 60)); do
      [[ -n "${field[left]-}" && "${field[left]-}" -lt "$left" ]] && return 0
      alive
      nap 0.1
    done
  done
  fail "no find in the $1 level by the probe's click points"
}

# editing <0|1>: F4 until the probe tells that state (three presses at
# most, the next one a hundred drawn frames after the last).
editing() {
  local from start
  for _ in 1 2 3; do
    probe_lines && from=${field[frame]-}
    xdotool key F4
    start=$SECONDS
    while probe_lines && ((${field[frame]-} <= ${from:-0} + 100)); do
      [[ "${field[editing]-}" == "$1" ]] && return 0
      alive
      # A game that stopped drawing (a message box over it waits for an
      # answer) fails here, with the screen as it is, not at CTest's limit.
      if ((SECONDS - start >= e2e_wait)); then
        import -window root "$work/stalled.png" 2> /dev/null || true
        check_failed "editing $1" "no frame drawn in ${e2e_wait} s after F4" "$work/stalled.png"
      fi
      nap 0.1
    done
  done
  fail "F4 did not bring the editing state $1"
}

# The search by title, which has nothing to open (only its picture): one
# find teaches the list's lesson, so that the one on the object to open
# would have its turn.
start_level 4 by-title
find_one by-title
echo "by-title level: one find"

# The editor: no lesson while the level is edited, though the hint's would
# come 10 s after the objects are ready.
calm_level "before the editor"
editing 1
probe_lines
start_frame=${field[frame]-}
start=$SECONDS
while ((SECONDS - start < 16)); do
  alive
  if probe_lines; then
    [[ "${field[screen]-}" == menu/game && -z "${field[ok]-}" ]] || {
      take_shot
      check_failed "editor" "a lesson over the level editor: ${lines[*]}" "$shot"
    }
  fi
  nap 0.2
done
probe_lines
((${field[frame]-} > start_frame + 20)) || fail "the edited level drew no frames"
echo "editor: no lesson in 16 s of editing"
editing 0
# The level made anew, well past 15 s of play: no lesson on an object to
# open comes (calm_level fails on one).
start=$SECONDS
while ((SECONDS - start < 8)); do
  calm_level "after the editor"
  nap 0.2
done
echo "after the editor: no lesson on an object to open"

# Map, then the search for differences.
click 226 29
expect "campaign map after the by-title level" menu/campaign "${map_checks[@]}"
start_level 6 differences

# The second cursor: where the probe puts it, the screenshot shows
# something that is gone once the pointer moves down.
passed=0
for try in 1 2 3; do
  mirror_at 100 300
  ax=$mx ay=$my
  take_shot
  first=$shot
  probe_lines && calm || continue
  "$checker" --cut "$first" "$ax,$ay,32,32" "$work/mirror.png" || fail "screen_check --cut failed"
  mirror_at 100 450
  take_shot
  probe_lines && calm || continue
  if "$checker" --absent "$shot" "$work/mirror.png" "$ax,$ay,32,32" > "$work/report.txt" 2>&1; then
    passed=1
    echo "second cursor: drawn at ($ax, $ay), gone after the move (${first##*/}, ${shot##*/})"
    break
  fi
  echo "second cursor: try $try: $(cat "$work/report.txt")"
done
((passed == 1)) || check_failed "second cursor" "nothing drawn at ($ax, $ay) that the move took away" "$first"

game_quit
no_acceleration_question "first run"

# --- second run: the software display --------------------------------------
user_config=$(find "$player_folder" -name config_user.cfg.xml | head -n 1)
[[ -n "$user_config" ]] || fail "no user configuration was written"
if grep -q 'acceleration_3d=' "$user_config"; then
  sed -i 's|acceleration_3d="[^"]*"|acceleration_3d="false"|' "$user_config"
else
  sed -i 's|<screen|<screen acceleration_3d="false"|' "$user_config"
fi
grep -q 'acceleration_3d="false"' "$user_config" || fail "the user configuration keeps acceleration on"
# Three starts: the window is remade under the game as its renderer is made,
# and the keys must still reach it each time.
for start_number in 1 2 3; do
  game_start
  expect "main menu, software display, start $start_number" menu/main "${menu_checks[@]}"
  # The verdict of the first run's 3D test is stored, so no 3D device is
  # made, and a software display's window loads no OpenGL driver.
  no_opengl_mapped "start $start_number"
  if ((start_number == 1)); then
    xdotool key F8
    f8_start=$SECONDS
    while ((SECONDS - f8_start < e2e_wait)); do
      grep -q "3D-Mode is Off" "$work/err.txt" && break
      alive
      nap 0.1
    done
    grep -q "3D-Mode is Off" "$work/err.txt" || fail "F8 does not tell a software display"
    check_counter "software display"
  fi
  game_quit
  no_acceleration_question "software display, start $start_number"
done
echo "play checks: passed"
