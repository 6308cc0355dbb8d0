#!/usr/bin/env bash
# tools/screenshots.sh: refreshes docs/screenshots/ (menu.png, level.png,
# minigame.png) from the demo content. It builds the game and the content in
# the dev build, runs the scripted runs under Xvfb that pass through those
# screens (the menu path and the mini-games), and takes the screenshots they
# keep under build/dev/test-home/e2e-shots/, reduced to a palette so that
# each stays well under 200 KB.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=${BRANNOC_JOBS:-$(nproc)}
bash scripts/install-deps.sh
cmake --preset dev > /dev/null
cmake --build build/dev -j "$jobs" --target brannoc demo_content screen_check level_places
shots=build/dev/test-home/e2e-shots
rm -rf "$shots"
(cd build/dev && ctest -R '^e2e_(menu_path|minigames)_xvfb$' --output-on-failure)
mkdir -p docs/screenshots
take() {   # take <kept shot> <name>
  [[ -f "$shots/$1" ]] || { echo "screenshots: the run kept no $shots/$1" >&2; exit 1; }
  convert "$shots/$1" -strip +dither -colors 256 "PNG8:docs/screenshots/$2"
  echo "docs/screenshots/$2: $(stat -c %s "docs/screenshots/$2") bytes"
}
take "menu-path/main-menu.png" menu.png
take "minigames/level.png" level.png
take "minigames/pipe.png" minigame.png
