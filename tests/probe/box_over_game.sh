#!/usr/bin/env bash
# box_over_game.sh <box_over_game_probe>: on an X server of its own with
# openbox managing it, the probe shows a box over its full-screen window; a
# click on the window, away from the box, must leave the box above it with
# the keyboard focus, Escape must then reach the box, and the click must not
# reach the window once the box is answered. Ends with 77
# (skipped) where openbox, xdotool, xprop or a font SDL's box can use are
# missing, as on a machine that only builds.
set -uo pipefail
probe=$1
for tool in openbox xdotool xprop xlsfonts; do
  command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
# SDL draws its box with this X core font; without one it shows none.
if [[ -z "$(xlsfonts -fn '-*-*-medium-r-normal--*-120-*-*-*-*-*-*' 2> /dev/null | head -n 1)" ]]; then
  echo "SKIP: the X server has no font for SDL's message box"
  exit 77
fi

pids=()
# openbox keeps its session files there: nothing is left behind.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/brannoc-box-XXXXXX")
cleanup() {
  local pid
  # The probe waits for its box: only SIGKILL ends it there.
  for pid in "${pids[@]}"; do
    kill -KILL "$pid" 2> /dev/null
    wait "$pid" 2> /dev/null
  done
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  xprop -root _NET_ACTIVE_WINDOW _NET_CLIENT_LIST_STACKING >&2
  exit 1
}

# Polls (a tenth of a second) until the command succeeds, for at most $2 s.
poll() {
  local what=$1 seconds=$2 tick
  shift 2
  for ((tick = 0; tick < seconds * 10; tick++)); do
    "$@" && return 0
    sleep 0.1
  done
  fail "$what"
}

XDG_CACHE_HOME="$scratch" XDG_CONFIG_HOME="$scratch" HOME="$scratch" openbox > "$scratch/openbox.log" 2>&1 &
pids+=($!)
poll "openbox did not start" 20 eval 'xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id"'

"$probe" &
probe_pid=$!
pids+=("$probe_pid")

# The managed window whose _NET_WM_NAME is $1 (xdotool's search misses the
# box, whose WM_NAME has SDL's own encoding).
window_named() {
  local id
  for id in $(xprop -root _NET_CLIENT_LIST | grep -o '0x[0-9a-f]*'); do
    if xprop -id "$id" _NET_WM_NAME 2> /dev/null | grep -qxF "_NET_WM_NAME(UTF8_STRING) = \"$1\""; then
      echo $((id))
      return 0
    fi
  done
  return 1
}
find_windows() {
  game=$(window_named "Box probe game") && box=$(window_named "Box probe")
}
poll "the window and its box did not show" 30 find_windows
active() { xprop -root _NET_ACTIVE_WINDOW | grep -o '0x[0-9a-f]*'; }
poll "the box did not take the focus" 10 eval '(( $(active) == box ))'

# A click on the game's window, far from the box, as a player clicks beside it.
xdotool mousemove --sync 5 5 click 1
# The window manager acts on the click at once; give it the time to.
sleep 0.5
(($(active) == box)) || fail "a click on the full-screen window took the focus from the box"
stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | grep -o '0x[0-9a-f]*' | tr '\n' ' ')
[[ "$stacking" =~ $(printf '0x%x' "$game").*$(printf '0x%x' "$box") ]] || fail "the box is below the window"

xdotool key Escape
for ((tick = 0; tick < 100; tick++)); do
  kill -0 "$probe_pid" 2> /dev/null || break
  sleep 0.1
done
kill -0 "$probe_pid" 2> /dev/null && fail "Escape did not reach the box"
wait "$probe_pid"
status=$?
pids=("${pids[0]}")
((status == 0)) || fail "the probe ended with status $status"
echo "PASS"
