# Shared steps of the scripted runs of the game under xvfb-run, over
# tests/support/xvfb_session.sh. Source it after setting
#   game     the game's executable
#   checker  screen_check
#   run      the run folder (the demo content and "demo_probes.tsv")
#   home     the test home (failed screenshots go to $home/e2e-failed)
# then call e2e_start <name> <debug attributes>: a work folder, a program
# folder with a copy of the content and its configuration (the debug element
# gets the attributes, debug_keys="true" among them, so that F11 takes
# screenshots), a user configuration (windowed, the system's cursor, no
# sound) and empty per-user folders; the game started and its window found.
#
# Then: click <x> <y>, take_shot, expect <screen> <tries> <checks...>,
# check_failed <screen> <report> <picture>, create_player <name>,
# expect_main_menu, comics_to_campaign_map <checks...>, quit_with_alt_f4. A failed check names the screen and the probe,
# keeps the screenshot under $home/e2e-failed and prints its path. Every
# wait is bounded; the bounds are generous for a busy two-core machine.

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

e2e_start() {   # e2e_start <name> <debug attributes>
  [[ -f "$run/demo_probes.tsv" ]] || { echo "FAIL: no $run/demo_probes.tsv" >&2; exit 1; }
  session_start "$home" "$1"
  trap stop_game EXIT
  kept="$home/e2e-failed"
  # The program folder: the content, the developer keys, the user's settings.
  program="$work/program"
  mkdir -p "$program"
  cp -r "$run/data" "$run/config" "$program/"
  sed -i "s|</root>|  <debug $2/>\n</root>|" "$program/config/config.cfg.xml"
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

# create_player <name>: the first start's question over the menu answered
# with the name.
create_player() {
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

# The main menu: background, five buttons, a welcome line over the
# background.
expect_main_menu() {
  local buttons=() button
  for button in play options results logoff exit; do
    buttons+=("menu/main/$button@12,24" "menu/main/$button@208,24")
  done
  expect "main menu" 120 menu/main menu/main@100,300 "${buttons[@]}" 'menu/main!300,200,200,16'
}

# comics_to_campaign_map <checks...>: the opening comics, Next clicked
# until the campaign map passes the checks, and the map settled.
comics_to_campaign_map() {
  expect comics 60 menu/comics/next@12,18 menu/comics/next@128,18
  local opened=0
  for _ in $(seq 1 30); do
    click 710 568
    sleep 0.5
    take_shot
    if "$checker" "$shot" "$run" "campaign map" "$@" > "$work/report.txt" 2>&1; then
      opened=1
      break
    fi
  done
  ((opened == 1)) || check_failed "campaign map" "$(cat "$work/report.txt")" "$shot"
  # The level buttons glow in: the map settles.
  expect "campaign map" 40 "$@"
}

# Alt+F4 asks whether to quit; Return answers yes: the game ends with
# status 0.
quit_with_alt_f4() {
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
