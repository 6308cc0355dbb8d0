#!/usr/bin/env bash
# xvfb_run.sh [--screen WxHxD] [--fbdir] [--fonts DIR] [--] <command> <args...>
#
# Runs the command on an X server of its own (Xvfb, default screen
# 1280x800x24) and ends the server after it; the command's exit status is
# the script's.
#
# The server chooses a free display itself and reports the number once it
# takes connections (-displayfd): it claims a display by binding that
# display's abstract socket, which one process alone can hold, and moves on
# to the next number when the socket is taken; so two runs started at the
# same moment, from one tree or two, never share a display. (xvfb-run -a
# guesses the number from the lock files present beforehand: two runs could
# pick the same one.)
#
# --fbdir keeps the screen in a memory-mapped file in a fresh folder of this
# run; each argument's "{fbdir}" is replaced by that folder, so the command
# can read "{fbdir}/Xvfb_screen0".
#
# --fonts adds a folder of X core fonts to the server's built-in ones (below):
# for the checks that show an SDL message box on purpose.
#
# Connections need the run's own cookie (XAUTHORITY is set for the command),
# as under xvfb-run. The server never resets (-noreset): by default it resets
# whenever its last client leaves, and a client connecting meanwhile is
# refused, so a program started while a check's xdotool call ended found no
# X server ("x11 not available") and ran without a window. Three hundred SDL
# video starts beside a loop of xdotool calls: 6 to 15 refused, none with
# -noreset. A server that ends early or reports no display within
# XVFB_START_SECONDS (default 60) fails the run at once with its output.
set -euo pipefail

screen=1280x800x24
use_fbdir=0
font_path=built-ins
while (($# > 0)); do
  case "$1" in
    --screen) screen=$2; shift 2 ;;
    --fbdir) use_fbdir=1; shift ;;
    --fonts) font_path="built-ins,$2"; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
if (($# == 0)); then
  echo "usage: xvfb_run.sh [--screen WxHxD] [--fbdir] [--fonts DIR] [--] <command> <args...>" >&2
  exit 2
fi
for tool in Xvfb xauth mcookie; do
  command -v "$tool" > /dev/null || { echo "xvfb_run.sh: $tool is not installed" >&2; exit 1; }
done

run_dir=$(mktemp -d "${TMPDIR:-/tmp}/brannoc-xvfb-XXXXXX")
server=""
cleanup() {
  if [[ -n "$server" ]]; then
    kill "$server" 2> /dev/null || true
    wait "$server" 2> /dev/null || true
  fi
  rm -rf "$run_dir"
}
trap cleanup EXIT
# A run stopped from outside (a CTest timeout, Ctrl+C) still ends its server.
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

# The server accepts the cookies its file holds whatever display they name;
# the client's entry names the display once it is known.
auth="$run_dir/Xauthority"
cookie=$(mcookie)
: > "$auth"
xauth -q -f "$auth" add :0 MIT-MAGIC-COOKIE-1 "$cookie"

# The server's fonts are its built-in ones alone (-fp built-ins), whatever
# font packages the machine holds. The programs draw their own text; the
# X core fonts serve only SDL's message box, which cannot be shown without
# them and then goes to stderr instead. With the machine's fonts the box
# would show on some machines and not on others, and a shown box holds the
# program until someone answers it: the runs see the same on every machine.
server_args=(-displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset -auth "$auth" -fp "$font_path")
fbdir=""
if ((use_fbdir)); then
  fbdir="$run_dir/fb"
  mkdir "$fbdir"
  server_args+=(-fbdir "$fbdir")
fi
: > "$run_dir/display"
Xvfb "${server_args[@]}" 3> "$run_dir/display" > "$run_dir/xvfb.log" 2>&1 &
server=$!

# The number arrives as one line once the server is ready.
start_seconds=${XVFB_START_SECONDS:-60}
display=""
for ((tick = 0; tick < start_seconds * 20; tick++)); do
  if read -r display < "$run_dir/display" && [[ "$display" =~ ^[0-9]+$ ]]; then
    break
  fi
  display=""
  if ! kill -0 "$server" 2> /dev/null; then
    status=0
    wait "$server" || status=$?
    server=""
    echo "xvfb_run.sh: Xvfb ended with status $status before it took connections:" >&2
    cat "$run_dir/xvfb.log" >&2
    exit 1
  fi
  sleep 0.05
done
if [[ -z "$display" ]]; then
  echo "xvfb_run.sh: Xvfb reported no display within ${start_seconds} s:" >&2
  cat "$run_dir/xvfb.log" >&2
  exit 1
fi
xauth -q -f "$auth" add ":$display" MIT-MAGIC-COOKIE-1 "$cookie"
export DISPLAY=":$display" XAUTHORITY="$auth"

command=("$@")
if [[ -n "$fbdir" ]]; then
  command=("${command[@]//\{fbdir\}/$fbdir}")
fi
status=0
"${command[@]}" || status=$?
exit "$status"
