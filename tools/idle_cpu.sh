#!/usr/bin/env bash
# idle_cpu.sh [--3d] [--later] [--seconds N] [--run FOLDER] [--keep FOLDER]
#
# What the game costs while the player does nothing. It builds nothing: it
# starts the game of build/game/run (./dev smoke or ./dev run build it)
# under Xvfb, from a copy of the run folder with fresh per-user folders, and
# plays it as a new player: the logos skipped by a key, "Ann" typed for the
# new player's question, and once the main menu shows, the processor time of
# the game (user + system, every thread) is read from /proc over N seconds
# (10 by default). Then Play, Next through the opening comics, the map's
# first level; once the level shows and its lessons are closed, the same
# again. Last the level is left (Map, Back, Exit on the game's menu) and the
# resident memory read once more in the main menu.
#
# The display is the software one (acceleration off in the user
# configuration), windowed, the system's pointer, no sound; --3d asks for
# the 3D device (under Xvfb: Mesa's llvmpipe). The window has the focus, as
# a player's has. --keep saves a screenshot of each place measured.
#
# Measured as above, the start is a first start: nothing is stored yet, so
# the game runs its 3D capability test. --later measures a later start
# instead: a first start in the same per-user folders goes as far as the
# main menu and is ended (Alt+F4, Return on the quit question), then the
# game starts again there, with the test's verdict and the new player kept,
# and that start is the one measured.
#
# It prints the resident memory at each place, then two last lines:
#   idle cpu menu: N %
#   idle cpu level: N %
# N the share of one core. A measurement, not a test: the figures go to
# docs/performance.md with the machine's load.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
run=$root/build/game/run
accelerated=false
later=false
seconds=10
keep=""
arguments=("$@")
while (($# > 0)); do
  case "$1" in
    --3d) accelerated=true; shift ;;
    --later) later=true; shift ;;
    --seconds) seconds=$2; shift 2 ;;
    --run) run=$2; shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    *) echo "usage: idle_cpu.sh [--3d] [--later] [--seconds N] [--run FOLDER] [--keep FOLDER]" >&2; exit 2 ;;
  esac
done
[[ -x "$run/brannoc" && -f "$run/demo_probes.tsv" ]] ||
  { echo "idle_cpu.sh: no game in $run (./dev smoke builds it)" >&2; exit 1; }
for tool in xdotool import convert; do
  command -v "$tool" > /dev/null || { echo "idle_cpu.sh: $tool is not installed" >&2; exit 1; }
done

# An X server of its own.
if [[ -z "${IDLE_CPU_UNDER_XVFB:-}" ]]; then
  IDLE_CPU_UNDER_XVFB=1 exec "$root/tests/support/xvfb_run.sh" --screen 1024x768x24 -- \
    "${BASH_SOURCE[0]}" "${arguments[@]}"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/brannoc-idle-XXXXXX")
pid=""
cleanup() {
  if [[ -n "$pid" ]] && kill -0 "$pid" 2> /dev/null; then
    kill "$pid" 2> /dev/null || true
    for _ in $(seq 1 50); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "idle_cpu.sh: $*" >&2
  [[ -f "$work/err.txt" ]] && tail -n 20 "$work/err.txt" >&2
  if [[ -n "$keep" && -f "$work/shot.png" ]]; then
    mkdir -p "$keep" && cp "$work/shot.png" "$keep/failed.png"
  fi
  exit 1
}

program=$work/program
mkdir -p "$program" "$work/data" "$work/config" "$work/run"
chmod 0700 "$work/run"
cp -r "$run/data" "$run/config" "$program/"
ln -f "$run/brannoc" "$program/" 2> /dev/null || cp "$run/brannoc" "$program/"
cat > "$program/config/config_user.cfg.xml" << EOF
<?xml version="1.0" encoding="windows-1251"?>
<root>
  <screen full_screen="false" custom_cursors="false" acceleration_3d="$accelerated"/>
  <sound volume="0"/>
  <music volume="0"/>
</root>
EOF
probes=$run/demo_probes.tsv
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
unset BRANNOC_SCENE_PROBES BRANNOC_SMOKE
window=""
# start_game: the game started in the per-user folders, and its window.
start_game() {
  (cd "$program" && exec ./brannoc > "$work/out.txt" 2> "$work/err.txt") &
  pid=$!
  window=""
  for _ in $(seq 1 600); do
    kill -0 "$pid" 2> /dev/null || fail "the game ended before its window showed"
    window=$(xdotool search --onlyvisible --name '^Brannoc$' 2> /dev/null | tail -n 1 || true)
    [[ -n "$window" ]] && break
    sleep 0.1
  done
  [[ -n "$window" ]] || fail "no window in 60 s"
  xdotool windowfocus --sync "$window" 2> /dev/null || true
}

shot() { timeout 20 import -window "$window" "$work/shot.png" 2> /dev/null; }
# rgb <png> <x> <y>: "r g b" of that pixel.
rgb() {
  convert "$1" -crop "1x1+$2+$3" -depth 8 -format '%[fx:int(255*r+0.5)] %[fx:int(255*g+0.5)] %[fx:int(255*b+0.5)]' info:
}
# probe_point <name> <x> <y>: the window's point and the colour of the
# probe's own picture there, "X Y r g b".
probe_point() {
  local row px py picture
  row=$(awk -F'\t' -v name="$1" '$1 == name { print; exit }' "$probes")
  [[ -n "$row" ]] || fail "no probe $1 in $probes"
  IFS=$'\t' read -r _ px py _ _ _ picture <<< "$row"
  echo "$((px + $2)) $((py + $3)) $(rgb "$run/$picture" "$2" "$3")"
}
# shows <spec>...: the last screenshot shows each probe_point, each channel
# within 8.
shows() {
  local spec x y r g b got
  for spec in "$@"; do
    read -r x y r g b <<< "$spec"
    read -r -a got <<< "$(rgb "$work/shot.png" "$x" "$y")"
    ((got[0] - r <= 8 && r - got[0] <= 8 && got[1] - g <= 8 && g - got[1] <= 8 &&
      got[2] - b <= 8 && b - got[2] <= 8)) || return 1
  done
}
# wait_for <what> <seconds> <spec>...: screenshots until one shows every
# spec; before each, the command in $while_waiting runs.
while_waiting=:
wait_for() {
  local what=$1 limit=$2 start=$SECONDS
  shift 2
  while ((SECONDS - start < limit)); do
    kill -0 "$pid" 2> /dev/null || fail "the game ended while waiting for $what"
    eval "$while_waiting"
    shot && shows "$@" && return 0
    sleep 0.25
  done
  fail "$what did not show in $limit s"
}
click() {
  xdotool mousemove --window "$window" "$1" "$2"
  sleep 0.2
  xdotool click 1
  sleep 0.2
  xdotool mousemove --window "$window" 790 300
}
# ok_button: the centre of a lesson's OK button, "X Y": its green, with the
# lesson's light ground just above it (the interface's buttons have a dark
# one); false when none shows.
ok_button() {
  shot || return 1
  local x y
  read -r x y < <(convert "$work/shot.png" -sample 25% -depth 8 txt:- | awk -F'[:,() ]+' '
    NR > 1 && $3 >= 78 && $3 <= 105 && $4 >= 140 && $4 <= 180 && $5 >= 55 && $5 <= 90 {
      if (n == 0 || $1 < l) l = $1; if (n == 0 || $1 > r) r = $1
      if (n == 0 || $2 < t) t = $2; if (n == 0 || $2 > b) b = $2; n++ }
    END { if (n >= 20) printf "%d %d\n", (l + r) * 2 + 2, t * 4 }') || true
  [[ -n "${x:-}" ]] && ((y >= 8)) || return 1
  local -a above
  read -r -a above <<< "$(rgb "$work/shot.png" "$x" $((y - 8)))"
  ((above[0] > 170 && above[1] > 170)) || return 1
  echo "$x $((y + 16))"
}
# close_lessons: clicks the lessons' OK buttons until none has shown for 3 s.
close_lessons() {
  local quiet=0 xy
  while ((quiet < 3)); do
    if xy=$(ok_button); then
      click $xy
      quiet=0
    else
      quiet=$((quiet + 1))
    fi
    sleep 1
  done
}

# cpu_ticks: user + system clock ticks of the whole process so far.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
rss_mb() { awk '/^VmRSS:/ { printf "%d", $2 / 1024 }' "/proc/$pid/status"; }
# measure <place>: the share of one core over the measured seconds, in
# $share.
measure() {
  local before after start end hz
  hz=$(getconf CLK_TCK)
  echo "measuring: $1 (pid $pid, $seconds s)"
  before=$(cpu_ticks)
  start=${EPOCHREALTIME/[.,]/}
  sleep "$seconds"
  after=$(cpu_ticks)
  end=${EPOCHREALTIME/[.,]/}
  share=$(awk -v t=$((after - before)) -v hz="$hz" -v us=$((end - start)) \
    'BEGIN { printf "%.1f", 100 * t / hz / (us / 1e6) }')
  remember "$1"
}
# remember <place>: its resident memory, and its screenshot with --keep.
remember() {
  echo "resident memory $1: $(rss_mb) MB"
  if [[ -n "$keep" ]]; then
    mkdir -p "$keep"
    timeout 20 import -window "$window" "$keep/${1// /-}.png" 2> /dev/null || true
    # Where the resident memory lies, by mapping (the first 25 kept by awk,
    # which reads the rest: head would leave sort a closed pipe, and the
    # script would stop on its SIGPIPE).
    awk '/^[0-9a-f]+-[0-9a-f]+ / { name = $6 == "" ? "[anon]" : $6 }
         /^Rss:/ { rss[name] += $2 }
         END { for (n in rss) printf "%8d kB %s\n", rss[n], n }' "/proc/$pid/smaps" |
      sort -rn | awk 'NR <= 25' > "$keep/${1// /-}-memory.txt"
  fi
}

question=("$(probe_point menu/new-player 400 200)" "$(probe_point menu/new-player 100 500)")
menu=("$(probe_point menu/main 100 300)" "$(probe_point menu/main/play 12 24)" "$(probe_point menu/main/exit 208 24)")
# to_main_menu: the logos skipped by a key, the new player's question
# answered when it comes (a later start has its player already), and the
# main menu showing.
to_main_menu() {
  local start=$SECONDS
  while true; do
    kill -0 "$pid" 2> /dev/null || fail "the game ended while waiting for the new player's question"
    ((SECONDS - start < 300)) || fail "the new player's question did not show in 300 s"
    xdotool key --window "$window" space 2> /dev/null || true
    if shot; then
      shows "${question[@]}" && break
      # The main menu shows a moment before a first start's question
      # slides in over it: the menu counts once it has stayed a while.
      if shows "${menu[@]}"; then
        sleep 2
        shot && shows "${menu[@]}" && return 0
        continue
      fi
    fi
    sleep 0.25
  done
  xdotool type --delay 150 Ann
  sleep 0.5
  # The question's transition takes the keys while it runs, and on a slow
  # display it can outlast the screenshot: Return again while it shows.
  for _ in $(seq 1 20); do
    xdotool key Return
    sleep 3
    shot && shows "${question[@]}" || break
  done
  wait_for "the main menu" 300 "${menu[@]}"
}

start_game
to_main_menu
if [[ "$later" == true ]]; then
  # The first start ends from the main menu; the measured one follows.
  echo "first start: menu reached (pid $pid), resident memory $(rss_mb) MB; ending it"
  start=$SECONDS
  while kill -0 "$pid" 2> /dev/null; do
    ((SECONDS - start < 120)) || fail "the first start did not end in 120 s"
    xdotool key --clearmodifiers alt+F4 2> /dev/null || true
    sleep 2
    xdotool key Return 2> /dev/null || true
    sleep 2
  done
  wait "$pid" 2> /dev/null || true
  start_game
  to_main_menu
fi
sleep 2
measure menu
menu_share=$share

# Play: the comics first, Next until the map shows.
click 400 274
map=("$(probe_point data/gui/backgrounds/chapter0 700 150)" "$(probe_point menu/campaign/back 12 18)")
while_waiting='click 710 568'
wait_for "the campaign map" 300 "${map[@]}"
while_waiting=:
sleep 1
IFS=$'\t' read -r _ bx by bw bh _ <<< "$(awk -F'\t' '$1 == "menu/campaign/level-button/chapter0/button3"' "$probes")"
click $((bx + bw / 2)) $((by + bh / 2))
# The level: the map gone and the in-game interface's tasks panel drawn
# (translucent over the scene: its corner is dark).
start=$SECONDS
while true; do
  kill -0 "$pid" 2> /dev/null || fail "the game ended while the level loaded"
  ((SECONDS - start < 300)) || fail "the level did not show in 300 s"
  if shot; then
    read -r -a corner <<< "$(rgb "$work/shot.png" 572 10)"
    ((corner[0] < 80 && corner[1] < 70 && corner[2] < 60)) && ! shows "${map[@]}" && break
  fi
  sleep 0.5
done
close_lessons
sleep 2
measure level
level_share=$share

# Back to the main menu: the map, its Back button, Exit on the game's menu.
# A lesson that shows takes the clicks: its OK first.
while_waiting='if xy=$(ok_button); then click $xy; else click 226 29; fi; sleep 1'
wait_for "the map from the level" 300 "${map[@]}"
while_waiting=:
# Clicked again while what they open does not show (a screen that slides in
# takes no clicks).
game_menu=("$(probe_point menu/dialogs/menu 30 200)" "$(probe_point menu/dialogs/menu 330 200)")
while_waiting='click 90 568; sleep 3'
wait_for "the game's menu" 300 "${game_menu[@]}"
# Exit is clicked only while the game's menu shows: clicked blindly, a
# click that comes as the main menu appears lands on its Exit.
while_waiting='if shot && shows "${game_menu[@]}"; then click 400 390; fi; sleep 3'
wait_for "the main menu after the level" 300 "${menu[@]}"
while_waiting=:
echo "waiting: menu after the level (pid $pid, $seconds s)"
sleep "$seconds"
remember "menu after the level"

echo "idle cpu menu: $menu_share %"
echo "idle cpu level: $level_share %"
