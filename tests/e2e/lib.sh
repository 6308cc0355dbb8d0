# Shared steps of the scripted runs of the game under xvfb-run (tests/e2e/),
# over tests/support/xvfb_session.sh. Source it after setting game, checker,
# run and home (the game, screen_check, the run folder, the test home); then:
#
#   game_session <name>       the work folder (removed on exit), the program
#                             folder (a copy of the content and configuration
#                             with the developer keys on, so that F11 takes
#                             screenshots; a user configuration: windowed,
#                             the system's cursor, no sound) and empty
#                             per-user folders
#   game_start                starts the game and waits for its 800 × 600
#                             window
#   click X Y, pointer_away, alive
#   take_shot                 F11, waits for the numbered screenshot; $shot
#   expect SCREEN TRIES CHECK...
#                             screenshots half a second apart until one
#                             passes screen_check
#   check_failed SCREEN REPORT PICTURE
#                             keeps the picture under <home>/e2e-failed,
#                             prints its path and fails
#   name_new_player NAME      answers the first start's question
#   main_menu_checks          sets menu_checks: the main menu's probes
#   game_quit                 Alt+F4, the question, Return: status 0
#
# Every wait is bounded; the bounds are generous for a busy two-core machine.
source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb_session.sh"

# A game still running when the script ends (a check failed) may be waiting
# on its quit question: asked to end, then made to.
stop_game() {
  if [[ -n "$pid" ]]; then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}

game_session() {   # game_session <name>
  [[ -f "$run/demo_probes.tsv" ]] || { echo "FAIL: no $run/demo_probes.tsv" >&2; exit 1; }
  session_start "$home" "$1"
  trap stop_game EXIT
  kept="$home/e2e-failed"
  # The program folder: the content, the developer keys, the user's settings.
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
  session_wait_window Brannoc 600
  [[ "$WIDTH" == 800 && "$HEIGHT" == 600 ]] || fail "the window is ${WIDTH} x ${HEIGHT}"
  xdotool windowfocus --sync "$window" 2>/dev/null || true
}

# pointer_away: the pointer where no control lies, so that none is lit.
pointer_away() { xdotool mousemove --window "$window" 790 300; }
click() {   # click <x> <y>, in the window
  xdotool mousemove --window "$window" "$1" "$2"
  sleep 0.2
  xdotool click 1
  sleep 0.2
  pointer_away
}
alive() { kill -0 "$pid" 2>/dev/null || fail "the game ended"; }

# take_shot: F11, then waits (10 s at most) for the next numbered screenshot
# to be written whole; sets $shot.
take_shot() {
  alive
  count=$((count + 1))
  shot="$shots/$count.png"
  xdotool key F11
  local size="" last=""
  for _ in $(seq 1 100); do
    sleep 0.1
    [[ -s "$shot" ]] || continue
    size=$(stat -c %s "$shot")
    [[ "$size" == "$last" ]] && return 0
    last=$size
  done
  fail "F11 wrote no $shot"
}

# check_failed <screen> <report> <picture>: keeps the picture and fails.
check_failed() {
  mkdir -p "$kept"
  local name
  name="$kept/$(echo "$1" | tr ' ' '-')-$(date +%s).png"
  cp "$3" "$name"
  echo "FAIL: the $1 screen: $2" >&2
  echo "FAIL: screenshot kept: $name" >&2
  fail "the $1 screen does not show what it should"
}

# expect <screen> <tries> <checks...>: screenshots, half a second apart,
# until one passes every check.
expect() {
  local screen=$1 tries=$2
  shift 2
  for _ in $(seq 1 "$tries"); do
    take_shot
    if "$checker" "$shot" "$run" "$screen" "$@" > "$work/report.txt" 2>&1; then
      echo "$screen: passed ($(basename "$shot"), ${SECONDS} s)"
      return 0
    fi
    sleep 0.5
  done
  check_failed "$screen" "$(cat "$work/report.txt")" "$shot"
}

# The first start's question over the menu answered with the name.
name_new_player() {   # name_new_player <name>
  pointer_away
  local new_player=(menu/new-player@400,200 menu/new-player@100,500 menu/new-player@700,100)
  expect "new player" 120 "${new_player[@]}"
  xdotool type --delay 150 "$1"
  sleep 0.5
  xdotool key Return
  # On a loaded machine a Return is now and then lost (the name stays typed
  # in the box): while the question still shows, Return is pressed again, a
  # few times at most.
  for _ in 1 2 3; do
    sleep 3
    take_shot
    "$checker" "$shot" "$run" "new player" "${new_player[@]}" > /dev/null 2>&1 || break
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
