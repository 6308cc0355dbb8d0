# Shared steps of the scripted runs of the game under Xvfb (tests/e2e/).
# Source it after setting game, checker, run and home; then:
#
#   game_session <name>       the work folder (removed on exit), the program
#                             folder (content, developer keys, the pre-seeded
#                             user configuration: windowed, the system's
#                             cursor, no sound) and empty per-user folders
#   game_start                starts the game and waits for its 800 × 600
#                             window; may be called again after game_quit
#   click X Y, pointer_away, alive
#   take_shot                 F11, waits for the numbered screenshot; $shot
#   expect SCREEN TRIES CHECK...
#                             screenshots a quarter of a second apart until
#                             one passes screen_check, for TRIES × 0.7 s
#   keep_shot SCREEN          keeps the last screenshot, one that passed, as
#                             <home>/e2e-shots/<session>/<screen>.png, so
#                             that every screen a run saw can be looked at
#                             (tools/screenshots.sh takes the README's there)
#   check_failed SCREEN REPORT PICTURE
#                             keeps the picture under <home>/e2e-failed,
#                             prints its path and fails
#   pass_logo                 waits for the publisher's logo at full
#                             brightness and checks the game's screenshot
#   name_new_player NAME      answers the first start's question
#   pass_comics [CHECK...]    clicks Next until the campaign map shows (with
#                             the opening group's buttons, or the checks given)
#   game_quit                 Alt+F4, the question, Return: status 0
#   continue_saved_game PROBE the continue question's first answer, the
#                             saved game, until the level writes PROBE
#   close_pause_screen        Space or a click until the script's read_probe
#                             reads another screen than the pause screen
#
# Every wait is bounded; the bounds are generous for a busy two-core machine.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../support/xvfb_session.sh"

game_session() {   # game_session <name>
  [[ -f "$run/demo_probes.tsv" ]] || { echo "FAIL: no $run/demo_probes.tsv" >&2; exit 1; }
  session_start "$home" "$1"
  session_name=$1
  kept="$home/e2e-failed"
  program="$work/program"
  mkdir -p "$program"
  cp -r "$run/data" "$run/config" "$program/"
  sed -i 's|</root>|  <debug debug_keys="true"/>\n</root>|' "$program/config/config.cfg.xml"
  grep -q 'debug_keys="true"' "$program/config/config.cfg.xml" || fail "the application configuration has no </root>"
  cat > "$program/config/config_user.cfg.xml" <<'EOF'
<?xml version="1.0" encoding="windows-1251"?>
<root>
  <screen full_screen="false" custom_cursors="false"/>
  <sound volume="0"/>
  <music volume="0"/>
</root>
EOF
  export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
  mkdir -p -m 0700 "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
  player_folder="$work/data/Varnholt/Brannoc"
  shots="$player_folder/_screenshots"
  count=0
}

game_start() {
  session_launch "$game"
  session_wait_window Brannoc 1200
  [[ "$WIDTH" == 800 && "$HEIGHT" == 600 ]] || fail "the window is ${WIDTH} x ${HEIGHT}"
  xdotool windowfocus --sync "$window" 2>/dev/null || true
}

# pointer_away: the pointer where no control lies, so that none is lit.
pointer_away() { xdotool mousemove --window "$window" 790 300; }

# probe_frame: the frame count that the first line of a level's probe file
# (BRANNOC_SCENE_PROBES) gives, into $frame_now; false without one. A read
# of the file itself (no program started): it is replaced whole each frame.
probe_frame() {
  local key value
  [[ -n "${BRANNOC_SCENE_PROBES:-}" ]] || return 1
  { IFS=$'\t' read -r key value < "$BRANNOC_SCENE_PROBES"; } 2> /dev/null || return 1
  [[ "$key" == frame && "$value" =~ ^[0-9]+$ ]] || return 1
  frame_now=$value
}

# input_taken: waits until the game has had the input just sent: three more
# frames drawn, where a level's probe file counts them, and 0.2 s at most
# (all of it where nothing counts the frames).
input_taken() {
  local start
  if probe_frame; then
    start=$frame_now
    for _ in 1 2 3 4; do
      sleep 0.05
      probe_frame && ((frame_now >= start + 3)) && break
    done
  else
    sleep 0.2
  fi
  return 0
}

click() {   # click <x> <y>, in the window
  xdotool mousemove --window "$window" "$1" "$2"
  input_taken
  xdotool click 1
  input_taken
  pointer_away
}
alive() { kill -0 "$pid" 2>/dev/null || fail "the game ended"; }

# take_shot: F11, then waits (10 s at most) for the next numbered
# screenshot; sets $shot. The game writes it beside its name and renames it
# into place, so it is whole once it shows. The numbers go on after a
# restart.
take_shot() {
  alive
  count=$((count + 1))
  shot="$shots/$count.png"
  xdotool key F11
  for _ in $(seq 1 200); do
    [[ -s "$shot" ]] && return 0
    sleep 0.05
  done
  fail "F11 wrote no $shot"
}

keep_shot() {
  local folder="$home/e2e-shots/$session_name"
  mkdir -p "$folder"
  cp "$shot" "$folder/$(echo "$1" | tr ' /' '--').png"
}

# check_failed <screen> <report> <picture>: keeps the picture and fails.
check_failed() {
  mkdir -p "$kept"
  local name
  name="$kept/$(echo "$1" | tr ' /' '--')-$(date +%s).png"
  cp "$3" "$name"
  echo "FAIL: the $1 screen: $2" >&2
  echo "FAIL: screenshot kept: $name" >&2
  fail "the $1 screen does not show what it should"
}

# expect <screen> <tries> [--fade] <checks...>: screenshots, a quarter of a
# second apart, until one passes every check; the last one taken at
# tries × 0.7 s (a try's time when they were half a second apart).
expect() {
  local screen=$1 tries=$2 start=$EPOCHREALTIME
  shift 2
  while true; do
    take_shot
    if "$checker" "$shot" "$run" "$screen" "$@" > "$work/report.txt" 2>&1; then
      keep_shot "$screen"
      echo "$screen: passed ($(basename "$shot"))"
      return 0
    fi
    elapsed_over "$start" $((tries * 7 / 10)) && break
    sleep 0.25
  done
  check_failed "$screen" "$(cat "$work/report.txt")" "$shot"
}

# elapsed_over <start> <seconds>: true once that many seconds have passed
# since <start>, an $EPOCHREALTIME reading.
elapsed_over() {
  local now=${EPOCHREALTIME/[.,]/} then=${1/[.,]/}
  ((now - then >= $2 * 1000000))
}

# The logo: a key skips it, F11 too, so the window is watched from outside
# until the logo is at full brightness, and only then is the game's own
# screenshot taken.
pass_logo() {
  local logo=(data/logo/publisher data/logo/publisher@300,150) seen=0 start=$SECONDS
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
  keep_shot logo
  echo "logo: passed ($(basename "$shot"))"
}

name_new_player() {   # name_new_player <name>
  pointer_away
  local new_player=(menu/new-player@400,200 menu/new-player@100,500 menu/new-player@700,100)
  expect "new player" 120 "${new_player[@]}"
  xdotool type --delay 150 "$1"
  sleep 0.5
  xdotool key Return
  # The question's transition takes every toolkit event until it ends, and
  # it moves on one step per drawn frame: on a loaded machine it can outlast
  # the screenshot that passed, and a Return then is lost, while the letters
  # reach the text box through the engine's own widgets (the name stays
  # typed). While the question still shows 3 s after a Return, Return is
  # pressed again, a few times at most.
  local start
  for _ in 1 2 3; do
    start=$EPOCHREALTIME
    while true; do
      sleep 0.3
      take_shot
      "$checker" "$shot" "$run" "new player" "${new_player[@]}" > /dev/null 2>&1 || return 0
      elapsed_over "$start" 3 && break
    done
    echo "new player: still asked; Return again"
    xdotool key Return
  done
}

# The main menu with its five buttons and a welcome line.
main_menu_checks() {
  local button
  menu_checks=(menu/main menu/main@100,300 'menu/main!300,200,200,16')
  for button in play options results logoff exit; do
    menu_checks+=("menu/main/$button@12,24" "menu/main/$button@208,24")
  done
}

# The first chapter's map with the opening group's buttons, one level per
# play mode; with arguments, only those button numbers.
campaign_checks() {
  local n numbers=("$@")
  ((${#numbers[@]} > 0)) || numbers=(3 4 5 6 7)
  map_checks=(data/gui/backgrounds/chapter0 data/gui/backgrounds/chapter0@700,150 menu/campaign/back@12,18)
  for n in "${numbers[@]}"; do
    map_checks+=("menu/campaign/level-button/chapter0/button$n")
  done
}

# Next on the comics until the map shows, then the buttons glow in. The map
# is checked for the opening group's buttons, or for the checks given.
pass_comics() {
  expect comics 60 menu/comics/next@12,18 menu/comics/next@128,18
  campaign_checks
  (($# > 0)) && map_checks=("$@")
  local opened=0
  for _ in $(seq 1 30); do
    click 710 568
    sleep 0.5
    take_shot
    if "$checker" "$shot" "$run" "campaign map" "${map_checks[@]}" > "$work/report.txt" 2>&1; then
      opened=1
      break
    fi
  done
  ((opened == 1)) || check_failed "campaign map" "$(cat "$work/report.txt")" "$shot"
  expect "campaign map" 40 "${map_checks[@]}"
}

# Alt+F4 asks whether to quit; Return answers yes; the game ends with 0.
game_quit() {
  xdotool key --clearmodifiers alt+F4
  expect "quit question" 40 menu/dialogs/question@30,150 menu/dialogs/question@390,150
  xdotool key Return
  for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "Return on the quit question did not end the game"
  local status=0
  wait "$pid" || status=$?
  pid=""
  [[ "$status" == 0 ]] || fail "the game ended with status $status"
}

# continue_saved_game <probe file>: the continue question answered with the
# saved game (its first answer) until the level writes its probe file. A
# modal screen takes no input while its transition runs, and on a loaded
# machine the transition can outlast the screenshot that passed: clicked
# again while the question still shows.
continue_saved_game() {
  local probe=$1 question=(menu/dialogs/menu@30,200 menu/dialogs/menu@330,200)
  expect "continue question" 40 "${question[@]}"
  rm -f "$probe"
  for _ in 1 2 3 4 5; do
    click 400 290
    for _ in $(seq 1 100); do
      [[ -f "$probe" ]] && break
      sleep 0.1
    done
    [[ -f "$probe" ]] && break
    take_shot
    "$checker" "$shot" "$run" "continue question" "${question[@]}" > /dev/null 2>&1 || break
    echo "continue question: still asked; clicked again"
  done
}

# close_pause_screen: Space closes the pause screen, or a click; not while
# its transition still runs, so each is tried, a second apart, until the
# script's read_probe sets p_screen to another screen (ten tries at most).
close_pause_screen() {
  local try
  for try in 1 2 3 4 5 6 7 8 9 10; do
    ((try % 2)) && xdotool key space || click 400 300
    for _ in 1 2 3 4 5 6 7 8 9 10; do
      sleep 0.1
      read_probe && [[ "$p_screen" == menu/game-pause ]] || return 0
    done
  done
}
