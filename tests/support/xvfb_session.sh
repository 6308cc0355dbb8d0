# Shared steps of the window checks that run a program under Xvfb
# (support/xvfb_run.sh).
# Source it, then: session_start <home> <name> makes $work (removed on exit)
# and defines fail; session_launch <program> <args...> starts the program with
# its output in $work/out.txt and $work/err.txt and its per-user folder under
# $work/data; session_wait_window <title> <tries> sets $window, X, Y, WIDTH
# and HEIGHT; pixel_line <png> <x> <y> prints the pixel's "txt:" line;
# pixel_matches <line> <RRGGBB> <tolerance> is true when each channel is
# within the tolerance; session_close_with_alt_f4 ends the program and checks
# exit code 0.
#
# Every wait for the program is bounded by $e2e_wait seconds
# (BRANNOC_E2E_WAIT, 240 by default): minutes, for a busy two-core machine.
e2e_wait=${BRANNOC_E2E_WAIT:-240}
[[ "$e2e_wait" =~ ^[1-9][0-9]*$ ]] || { echo "FAIL: BRANNOC_E2E_WAIT is not a number of seconds" >&2; exit 1; }

session_start() {   # session_start <home> <name>
  mkdir -p "$1"
  work=$(mktemp -d "$1/$2-XXXXXX")
  pid=""
  trap session_cleanup EXIT
}

# A program still running when the script ends (a check failed) may be
# waiting on a question, or may not have answered yet: asked to end, then
# made to, so that no instance is left to hold the single-instance lock.
session_cleanup() {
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

fail() {
  echo "FAIL: $*" >&2
  echo "--- program output:" >&2
  cat "$work/out.txt" "$work/err.txt" >&2 || true
  exit 1
}

# Puts the program into a folder of its own (it keeps files beside itself),
# as a hard link where it can (a debug build is large), and starts it in the
# background.
session_launch() {   # session_launch <program> <args...>
  local program=$1
  shift
  mkdir -p "$work/program" "$work/data"
  ln -f "$program" "$work/program/" 2>/dev/null || cp "$program" "$work/program/"
  export XDG_DATA_HOME="$work/data"
  "$work/program/$(basename "$program")" "$@" > "$work/out.txt" 2> "$work/err.txt" &
  pid=$!
}

# The window, once it shows and answers (the start may replace a window).
session_wait_window() {   # session_wait_window <title> <tries of 0.1 s>
  local title=$1 tries=$2 geometry=""
  window=""
  for _ in $(seq 1 "$tries"); do
    window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | tail -n 1 || true)
    if [[ -n "$window" ]]; then
      geometry=$(xdotool getwindowgeometry --shell "$window" 2>/dev/null || true)
      [[ -n "$geometry" ]] && break
    fi
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its window showed"
    sleep 0.1
  done
  if [[ -z "$geometry" ]]; then
    # What the server shows instead tells a window never made from one made
    # under another name or never mapped.
    local id
    echo "--- the named windows on $DISPLAY (visible: $(xdotool search --onlyvisible --name '' 2>/dev/null | tr '\n' ' ')):" >&2
    for id in $(xdotool search --name '' 2>/dev/null | head -n 40); do
      echo "$id '$(xdotool getwindowname "$id" 2>/dev/null || true)'" >&2
    done
    fail "no window named '$title'"
  fi
  eval "$geometry"
}

pixel_line() {   # pixel_line <png> <x> <y>
  convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -n 1
}

pixel_matches() {   # pixel_matches <txt line> <RRGGBB> <tolerance>
  local line=$1 want=$2 tolerance=$3 r g b i d
  read -r r g b < <(echo "$line" | sed -E 's/^[^(]*\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3/')
  local -a got=("$r" "$g" "$b")
  local -a expected=($((16#${want:0:2})) $((16#${want:2:2})) $((16#${want:4:2})))
  for i in 0 1 2; do
    d=$((got[i] - expected[i]))
    ((d <= tolerance && d >= -tolerance)) || return 1
  done
  return 0
}

session_close_with_alt_f4() {
  local code=0
  xdotool windowfocus --sync "$window" || true
  xdotool key --clearmodifiers alt+F4
  local start=$SECONDS
  while kill -0 "$pid" 2>/dev/null && ((SECONDS - start < e2e_wait)); do
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "Alt+F4 did not end the program within ${e2e_wait} s"
  wait "$pid" || code=$?
  pid=""
  [[ "$code" == 0 ]] || fail "exit code $code"
}
