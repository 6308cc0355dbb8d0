# Shared steps of the scripted runs of the game under Xvfb (tests/e2e/).
# Source it after setting game, checker, run and home; then:
#
#   game_session <name> [3d]  the work folder (removed on exit), the program
#                             folder (content, developer keys, the pre-seeded
#                             user configuration: windowed, the system's
#                             cursor, no sound, the software display unless
#                             3d is given) and empty per-user folders
#   game_start                starts the game and waits for its 800 × 600
#                             window; may be called again after game_quit
#   read_screen               the screen probe into s_* and controls
#   nap SECONDS               a poll's pause, without a process
#   split_line LINE, fields LINE
#                             a probe line into key and rest, or into the
#                             array f, without a process or a here-string
#   xdotool ...               the pointer and key commands through one
#                             xdotool of the run (below)
#   wait_for WHAT CONDITION...
#                             reads the screen probe until the condition (a
#                             command over the s_* values) holds
#   on_screen NODE, settled, logo_full N
#                             conditions: that screen on top with its
#                             transition over; any screen so; logo N fully
#                             shown
#   click X Y, pointer_away
#   alive                     the game still runs and shows no message box
#                             (no_message_box): a box fails the run at once
#   take_shot                 F11, waits for the numbered screenshot; $shot
#   expect LABEL NODE CHECK...
#                             once the probe reports NODE on top and settled,
#                             screenshots a quarter of a second apart until
#                             one passes screen_check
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
# The game reports its state in the screen probe file (BRANNOC_SCREEN_PROBES,
# on in every run): the scripts wait for the state they check, reported by the
# game itself, and only then read pixels or send input; never for a time.
# Every wait is bounded by $e2e_wait seconds (BRANNOC_E2E_WAIT, 240 by
# default: generous for a busy two-core machine); one that runs out fails
# with the probe's last lines and keeps a screenshot.
#
# The display each run draws on. Xvfb has no graphics card: on the 3D
# display every frame's scene is rasterised by Mesa's software OpenGL
# (llvmpipe), which held about 60 % of a run's processor time; the game's
# own software display draws the same screens for half of that time or less
# (the 3D display keeps opaque pictures in 16-bit textures, so its colours
# step by 4 to 8 where the software display's do not: within the checks'
# tolerance). So the runs play on the software display
# ("screen/@acceleration_3d" false in the user configuration), except where
# the 3D display is what they check, or where it must stay covered:
#   menu_path     3D: the logo, the menus and the map through the 3D presenter
#   play_checks   3D in its first run (fresh folders, nothing set: the
#                 acceleration the options choose at start, a level played,
#                 no acceleration question at exit); its second run turns
#                 the 3D display off in the player's own configuration
#   play_modes, minigames, editor, campaign
#                 the software display: what they check is the game's, the
#                 same on either display
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../support/xvfb_session.sh"

# The polls below run many times a second for minutes; each step of one is
# kept inside the shell. nap pauses with the shell's own read time-out on a
# pipe that never delivers (the shell holds its write end), where `sleep`
# would start a process; a signal that ends it early only makes the poll
# come round sooner.
exec {nap_fd}<> <(:)
nap() { read -r -t "$1" -u "$nap_fd" _ || true; }

# xdotool <command> <args...>: the pointer and key commands (mousemove,
# click, mousedown, mouseup, key) go to one xdotool of the run, started at
# the first of them, that reads them one a line (xdotool -): most of an
# xdotool process's time is its start and its connection. Each is followed
# by a query of the pointer, whose answer comes back once the server has
# handled the command, as a process's exit followed it before; so the
# command has reached the server when this returns. A command that fails
# ends that xdotool, and this fails as the process did. The other commands
# (type, search, windowfocus...) run a process of their own.
xdotool() {
  case "${1:-}" in
    mousemove | click | mousedown | mouseup | key) ;;
    *) command xdotool "$@"; return ;;
  esac
  if [[ -z "${xdo_pid:-}" ]]; then
    coproc xdo { exec xdotool - 2> "$work/xdotool.err"; }
    xdo_pid=$xdo_PID
  fi
  # A write to an xdotool gone fails rather than ending the script unseen.
  local answer sent=0
  trap '' PIPE
  kill -0 "$xdo_pid" 2> /dev/null && printf '%s\n' "$*" getmouselocation >&"${xdo[1]}" && sent=1
  trap - PIPE
  if ((!sent)) || ! read -r -t "$e2e_wait" -u "${xdo[0]}" answer; then
    echo "xdotool $*: failed" >&2
    cat "$work/xdotool.err" >&2 2> /dev/null || true
    return 1
  fi
}

# split_line <line>: the keyword into key and the rest into rest, as
# `IFS=$'\t' read -r key rest` splits a probe line, without a here-string
# (a pipe, and a read call a byte).
split_line() {
  key=${1%%$'\t'*}
  if [[ "$1" == *$'\t'* ]]; then rest=${1#*$'\t'}; else rest=""; fi
}
# fields <line>: its tab-separated fields into the array f, as
# `IFS=$'\t' read -r -a f` reads them, without a here-string.
fields() {
  local - IFS=$'\t'
  set -f
  # shellcheck disable=SC2206
  f=($1)
}

game_session() {   # game_session <name> [3d]
  [[ -f "$run/demo_probes.tsv" ]] || { echo "FAIL: no $run/demo_probes.tsv" >&2; exit 1; }
  # Without it no message box shown as a window would be seen.
  command -v xwininfo > /dev/null || { echo "FAIL: xwininfo (x11-utils) is not installed" >&2; exit 1; }
  local screen='<screen full_screen="false" custom_cursors="false" acceleration_3d="false"/>'
  case "${2:-software}" in
    3d) screen='<screen full_screen="false" custom_cursors="false"/>' ;;
    software) ;;
    *) echo "FAIL: game_session: no display '$2'" >&2; exit 1 ;;
  esac
  session_start "$home" "$1"
  session_name=$1
  kept="$home/e2e-failed"
  program="$work/program"
  mkdir -p "$program"
  cp -r "$run/data" "$run/config" "$program/"
  sed -i 's|</root>|  <debug debug_keys="true"/>\n</root>|' "$program/config/config.cfg.xml"
  grep -q 'debug_keys="true"' "$program/config/config.cfg.xml" || fail "the application configuration has no </root>"
  cat > "$program/config/config_user.cfg.xml" <<EOF
<?xml version="1.0" encoding="windows-1251"?>
<root>
  $screen
  <sound volume="0"/>
  <music volume="0"/>
</root>
EOF
  export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
  mkdir -p -m 0700 "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
  player_folder="$work/data/Varnholt/Brannoc"
  shots="$player_folder/_screenshots"
  count=0
  export BRANNOC_SCREEN_PROBES="$work/screen.tsv"
}

# read_screen: the screen probe into s_* (step, input, screen, settled,
# level, logo)
# and the arrays controls (name, x, y, w, h, enabled: one entry a control,
# tab-separated) and mini (the mini-game's lines); its lines are kept in
# screen_lines for a failure's report. False without a file yet. The file is
# replaced whole each step, so one read sees one step.
read_screen() {
  s_step="" s_input="" s_screen="" s_settled="" s_mini="" s_level="" s_logo=""
  controls=() mini=() screen_lines=()
  { mapfile -t screen_lines < "$BRANNOC_SCREEN_PROBES"; } 2> /dev/null || return 1
  local line key rest
  for line in "${screen_lines[@]}"; do
    split_line "$line"
    case "$key" in
      step) s_step=$rest ;;
      input) s_input=$rest ;;
      screen) s_screen=$rest ;;
      settled) s_settled=$rest ;;
      level) s_level=$rest ;;
      logo) s_logo=$rest ;;
      control) controls+=("$rest") ;;
      mini) s_mini=$rest ;;
      gear | point | cell | drag | busy) mini+=("$key"$'\t'"$rest") ;;
    esac
  done
  [[ -n "$s_step" ]]
}

settled() { [[ "$s_settled" == 1 ]]; }
on_screen() { [[ "$s_screen" == "$1" && "$s_settled" == 1 ]]; }
not_on_screen() { [[ -n "$s_screen" && "$s_screen" != "$1" ]]; }
# logo_full <n>: the logos on top, logo n drawn at full brightness.
logo_full() { [[ "$s_logo" == "$1"$'\t'1000 ]]; }
steps_past() { [[ -n "$s_step" ]] && ((s_step >= $1)); }
inputs_past() { [[ -n "$s_input" ]] && ((s_input >= $1)); }

# wait_for <what> <condition...>: reads the screen probe, a tenth of a second
# apart, until the condition holds; fails after $e2e_wait seconds.
wait_for() {
  local what=$1 start=$SECONDS
  shift
  while ((SECONDS - start < e2e_wait)); do
    alive
    read_screen && "$@" && return 0
    nap 0.1
  done
  wait_failed "$what"
}

# wait_failed <what>: the probes' last lines, a screenshot of the window
# kept (taken from outside: the game may not be answering keys), and fails.
wait_failed() {
  echo "FAIL: waited ${e2e_wait} s for $1" >&2
  echo "--- the last screen probe:" >&2
  if ((${#screen_lines[@]} > 0)); then printf '%s\n' "${screen_lines[@]}" >&2; else echo "(none)" >&2; fi
  if [[ -n "${BRANNOC_SCENE_PROBES:-}" && -f "$BRANNOC_SCENE_PROBES" ]]; then
    echo "--- the last level probe:" >&2
    cat "$BRANNOC_SCENE_PROBES" >&2 || true
  fi
  if import -window "$window" "$work/window.png" 2> /dev/null; then
    check_failed "${s_screen:-unknown}" "waited ${e2e_wait} s for $1" "$work/window.png"
  fi
  fail "waited ${e2e_wait} s for $1 (no screenshot could be taken)"
}

game_start() {
  # The game has no use for the pipe nap reads.
  session_launch "$game" {nap_fd}<&-
  session_wait_window Brannoc $((e2e_wait * 10))
  [[ "$WIDTH" == 800 && "$HEIGHT" == 600 ]] || fail "the window is ${WIDTH} x ${HEIGHT}"
  xdotool windowfocus --sync "$window" 2>/dev/null || true
}

# pointer_away: the pointer where no control lies, so that none is lit.
pointer_away() { xdotool mousemove --window "$window" 790 300; }

# input_taken: waits until the game has handed on the input just sent: the
# probe read after sending counts the game's reads of its input; two reads
# later, one began after that reading, so after the input was sent. Then the
# probe tells the state after the input.
input_taken() {
  local from
  read_screen || true
  from=${s_input:-0}
  wait_for "the game to take an input" inputs_past $((from + 2))
}

# click <x> <y>, in the window, once the screen on top has settled: a screen
# takes no input while its transition runs.
click() {
  wait_for "a settled screen to click ($1, $2) on" settled
  xdotool mousemove --window "$window" "$1" "$2"
  input_taken
  xdotool click 1
  input_taken
  # A whole update step with the pointer still over the point: what the
  # click starts may be judged in the next step, against the pointer then.
  read_screen || true
  wait_for "an update step after the click" steps_past $((${s_step:-0} + 2))
  pointer_away
}
alive() {
  kill -0 "$pid" 2>/dev/null || fail "the game ended"
  no_message_box
}
# no_opengl_mapped <when>: the software display's game has no OpenGL driver
# mapped (nothing of Mesa: its LLVM, a DRI driver, GLX). On a first start the
# 3D test's device and scenes run in a child process, so this holds there too.
no_opengl_mapped() {
  local gl
  if gl=$(grep -oE '[^ /]*(libLLVM|_dri\.so|libGLX)[^ ]*' "/proc/$pid/maps" | sort -u | tr '\n' ' ') && [[ -n "$gl" ]]; then
    fail "the software display loaded OpenGL at $1: $gl"
  fi
}

# no_message_box: fails at once when the game shows a message box. A shown
# box holds the game's main loop until someone answers it, and no step of
# these runs does: every wait would run out, the probes standing still. The
# runs' X server has no core fonts (support/xvfb_run.sh), so SDL cannot show
# its box and the game writes the caption and the text to stderr and goes
# on: an error box there (captioned "Error" or "FATAL ERROR"; the
# developer's boxes, such as F8's video statistics, are read there by the
# scripts) fails the run; a box shown as a window all the same (by another
# helper program, or on another server), whatever it says, would hold it,
# and fails it too. Looked for once every two seconds at most (the window
# list is a process of its own).
box_checked_at=-2
no_message_box() {   # no_message_box [now]: "now" skips the two seconds' wait
  [[ "${1:-}" == now ]] || ((SECONDS - box_checked_at >= 2)) || return 0
  box_checked_at=$SECONDS
  # The box is a window of its own at the top of the tree; xdotool's search
  # by name misses it (it has no class), xwininfo lists it.
  local line id name name_kept
  while IFS= read -r line; do
    [[ "$line" =~ ^\ +(0x[0-9a-f]+)\ \"(.*)\":\ \( ]] || continue
    id=${BASH_REMATCH[1]} name=${BASH_REMATCH[2]}
    [[ "$name" != Brannoc ]] || continue
    xwininfo -id "$id" 2> /dev/null | grep -q IsViewable || continue
    if import -window "$id" "$work/box.png" 2> /dev/null; then
      mkdir -p "$kept"
      name_kept="$kept/message-box-$(date +%s).png"
      cp "$work/box.png" "$name_kept"
      echo "FAIL: the box's picture kept: $name_kept" >&2
    fi
    fail "the game shows a message box captioned '$name' and waits for an answer nobody gives here"
  done < <(xwininfo -root -children 2> /dev/null || true)
  # The stderr form: the caption the game's own boxes carry, alone on a
  # line, then the text.
  local printed
  printed=$(grep -x -m 1 -A 1 -e Error -e 'FATAL ERROR' "$work/err.txt" 2> /dev/null) || return 0
  fail "the game showed a message box on stderr: ${printed//$'\n'/: }"
}

# take_shot: F11, then waits for the next numbered
# screenshot; sets $shot. The game writes it beside its name and renames it
# into place, so it is whole once it shows. The numbers go on after a
# restart.
take_shot() {
  alive
  count=$((count + 1))
  shot="$shots/$count.png"
  xdotool key F11
  local start=$SECONDS
  while ((SECONDS - start < e2e_wait)); do
    [[ -s "$shot" ]] && return 0
    alive
    nap 0.05
  done
  fail "F11 wrote no $shot within ${e2e_wait} s"
}

keep_shot() {
  local folder="$home/e2e-shots/$session_name"
  mkdir -p "$folder"
  cp "$shot" "$folder/${1//[ \/]/-}.png"
}

# check_failed <screen> <report> <picture>: keeps the picture and fails.
check_failed() {
  mkdir -p "$kept"
  local name
  name="$kept/${1//[ \/]/-}-$(date +%s).png"
  cp "$3" "$name"
  echo "FAIL: the $1 screen: $2" >&2
  echo "FAIL: screenshot kept: $name" >&2
  fail "the $1 screen does not show what it should"
}

# expect <label> <node> [--fade] <checks...>: once the probe reports the
# screen <node> on top with its transition over, screenshots a quarter of a
# second apart (each taken while it still is) until one passes every check.
expect() {
  local screen=$1 node=$2 start=$SECONDS
  shift 2
  while ((SECONDS - start < e2e_wait)); do
    wait_for "the $screen screen ($node) on top and settled" on_screen "$node"
    take_shot
    if "$checker" "$shot" "$run" "$screen" "$@" > "$work/report.txt" 2>&1; then
      keep_shot "$screen"
      echo "$screen: passed (${shot##*/})"
      return 0
    fi
    nap 0.25
  done
  check_failed "$screen" "$(cat "$work/report.txt")" "$shot"
}

# elapsed_over <start> <seconds>: true once that many seconds have passed
# since <start>, an $EPOCHREALTIME reading.
elapsed_over() {
  local now=${EPOCHREALTIME/[.,]/} then=${1/[.,]/}
  ((now - then >= $2 * 1000000))
}

# The logo: a key skips it, F11 too, so the game's own screenshot is taken
# only once the probe reports the publisher's logo (the first) drawn at full
# brightness. It is held for two seconds' worth of drawn frames, so the frame
# F11 copies is still that one.
pass_logo() {
  local logo=(data/logo/publisher data/logo/publisher@300,150)
  wait_for "the publisher's logo at full brightness" logo_full 0
  take_shot
  "$checker" --fade "$shot" "$run" logo "${logo[@]}" > "$work/report.txt" 2>&1 ||
    check_failed logo "$(cat "$work/report.txt")" "$shot"
  keep_shot logo
  echo "logo: passed (${shot##*/})"
}

# name_new_player <name>: typed once the question has settled (while its
# transition runs it takes no input), then Return.
name_new_player() {
  pointer_away
  local new_player=(menu/new-player@400,200 menu/new-player@100,500 menu/new-player@700,100)
  expect "new player" menu/new-player "${new_player[@]}"
  xdotool type --delay 150 "$1"
  input_taken
  retry_until "the new-player question answered" 'not_on_screen menu/new-player' xdotool key Return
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
  expect comics menu/comics menu/comics/next@12,18 menu/comics/next@128,18
  campaign_checks
  (($# > 0)) && map_checks=("$@")
  local page=0
  while true; do
    wait_for "the comics or the campaign map, settled" eval 'settled && [[ "$s_screen" == menu/comics || "$s_screen" == menu/campaign ]]'
    [[ "$s_screen" == menu/campaign ]] && break
    ((page++ < 200)) || wait_failed "the campaign map after 30 pages of comics"
    click 710 568
  done
  expect "campaign map" menu/campaign "${map_checks[@]}"
}

# Alt+F4 asks whether to quit; Return answers yes; the game ends with 0.
game_quit() {
  xdotool key --clearmodifiers alt+F4
  expect "quit question" menu/confirm-close-game menu/dialogs/question@30,150 menu/dialogs/question@390,150
  xdotool key Return
  local start=$SECONDS
  while kill -0 "$pid" 2>/dev/null; do
    ((SECONDS - start < e2e_wait)) || fail "Return on the quit question did not end the game within ${e2e_wait} s"
    no_message_box
    nap 0.1
  done
  local status=0
  wait "$pid" || status=$?
  pid=""
  # A box written to stderr in the run's last two seconds, before the next
  # start replaces the file.
  no_message_box now
  [[ "$status" == 0 ]] || fail "the game ended with status $status"
}

# retry_until <what> <condition> <input...>: sends the input until the
# condition holds; again only while the probe still shows the same screen,
# settled, fifty update steps after the last one (a few times at most).
retry_until() {
  local what=$1 condition=$2 from screen try
  shift 2
  for try in 1 2 3 4 5; do
    read_screen || true
    screen=$s_screen
    "$@"
    read_screen || true
    from=${s_step:-0}
    wait_for "$what" eval "$condition"' || { on_screen "'"$screen"'" && steps_past '"$((from + 50))"'; }'
    eval "$condition" && return 0
    echo "$what: not yet; the input again"
  done
  wait_for "$what" eval "$condition"
}

# continue_saved_game <probe file>: the continue question answered with the
# saved game (its first answer), until the level writes its probe file.
continue_saved_game() {
  local probe=$1 question=(menu/dialogs/menu@30,200 menu/dialogs/menu@330,200)
  expect "continue question" menu/continue-saved-game "${question[@]}"
  rm -f "$probe"
  retry_until "the saved game resumed" '[[ -f "'"$probe"'" ]]' click 400 290
}

# close_pause_screen: Space closes the pause screen once its transition is
# over.
close_pause_screen() {
  wait_for "the pause screen, settled" on_screen menu/game-pause
  retry_until "the pause screen closed" 'not_on_screen menu/game-pause' xdotool key space
}
