#!/usr/bin/env bash
# The game as a player starts it, under SDL's dummy drivers with per-user
# folders of its own:
#   run_game_test.sh <case> <brannoc> <run folder> <mkpak> <build folder>
#   smoke            reaches the main menu and ends with status 0, leaving the
#                    profiles, the user configuration and the statistics (272
#                    zero bytes from a fresh start) in the per-user folder
#   no_campaign      from a copy of the run folder without the campaign file:
#                    the error is reported, the status is 255 (-1), and the
#                    profiles file is still written
#   campaign_in_pak  the campaign file only in "main.pak" beside the game (made
#                    by mkpak): the game reads it from there and reaches the
#                    main menu
#   no_display       with no display server and no headless driver asked for:
#                    the game says it cannot start, ends with status 1 at
#                    once, and writes nothing (no lock, no per-user folder)
#   crash_reporter   the run folder holds the crash reporter beside the game,
#                    where a crashing game looks for it
#   no_content       the program alone in a folder of its own, started from
#                    elsewhere: the report names the folder it looked in for
#                    its content, the status is 255 (-1), and no player's file
#                    is written beside it
#   installed        cmake --install of the build folder to a prefix whose
#                    path has spaces, "$", "%" and letters outside
#                    windows-1251: the
#                    game started through <prefix>/bin/brannoc from another
#                    folder, with per-user folders on such paths too, reaches
#                    the main menu and keeps the profiles in the per-user
#                    folder, writing no player's file into the install; the
#                    desktop entry starts that link, the test aids stay out
set -u
case_name=$1 game=$2 run=$3 mkpak=${4:-} build=${5:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$run/data" "$run/config" "$work/"
cp "$game" "$work/brannoc"
home="$work/home"
mkdir -p "$home"
run_game() {
  (cd "$work" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy BRANNOC_SMOKE=1 \
     XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home" \
     timeout -s KILL 330 ./brannoc) > "$work/out.txt" 2>&1
}
fail() { cat "$work/out.txt"; echo "FAILED: $*"; exit 1; }
profiles="$home/data/Varnholt/Brannoc/demo/saves/profiles.dat"
case "$case_name" in
  smoke)
    run_game; status=$?
    [[ $status -eq 0 ]] || fail "status $status"
    grep -q "smoke: main menu reached" "$work/out.txt" || fail "no main menu"
    [[ -f "$profiles" ]] || fail "no profiles file"
    [[ -f "$home/data/Varnholt/Brannoc/demo/config/config_user.cfg.xml" ]] || fail "no user configuration"
    stats="$home/data/Varnholt/Brannoc/demo/saves/stats.dat"
    [[ $(stat -c %s "$stats" 2>/dev/null) == 272 ]] || fail "statistics file not 272 bytes"
    [[ -z $(tr -d '\0' < "$stats") ]] || fail "statistics file not all zero" ;;
  no_campaign)
    rm "$work/data/logic/levels/campaign.xml"
    run_game; status=$?
    [[ $status -eq 255 ]] || fail "status $status"
    grep -q "Cannot open campaign file" "$work/out.txt" || fail "no report"
    [[ $(stat -c %s "$profiles" 2>/dev/null) == 29 ]] || fail "profiles file not 29 bytes" ;;
  campaign_in_pak)
    mkdir -p "$work/pak/data/logic/levels"
    mv "$work/data/logic/levels/campaign.xml" "$work/pak/data/logic/levels/"
    "$mkpak" "$work/pak" "$work/main.pak" > "$work/out.txt" 2>&1 || fail "mkpak failed"
    run_game; status=$?
    [[ $status -eq 0 ]] || fail "status $status"
    grep -q "smoke: main menu reached" "$work/out.txt" || fail "no main menu" ;;
  no_display)
    (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy \
       XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home" \
       timeout -s KILL 60 ./brannoc) > "$work/out.txt" 2>&1
    status=$?
    [[ $status -eq 1 ]] || fail "status $status"
    grep -q "^Brannoc cannot start: no display server answered" "$work/out.txt" || fail "no report"
    [[ -z $(ls -A "$home") ]] || fail "wrote $(ls -A "$home")" ;;
  crash_reporter)
    reporter="$(dirname "$game")/vivra-crash-reporter"
    [[ -x "$reporter" ]] || fail "no crash reporter beside $game"
    "$reporter" < /dev/null > "$work/out.txt" 2>&1
    grep -q "starts only from a crashing program" "$work/out.txt" || fail "not the crash reporter" ;;
  no_content)
    mkdir -p "$work/alone" "$work/elsewhere"
    cp "$game" "$work/alone/brannoc"
    (cd "$work/elsewhere" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy BRANNOC_SMOKE=1 \
       XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home" \
       timeout -s KILL 60 "$work/alone/brannoc") > "$work/out.txt" 2>&1
    status=$?
    [[ $status -eq 255 ]] || fail "status $status"
    grep -qF "The game's content was not found: neither the folder '$work/alone/data/' nor the archive '$work/alone/main.pak' is there." \
      "$work/out.txt" || fail "no report naming the folder"
    [[ -z $(find "$work/alone" "$work/elsewhere" -name saves) ]] || fail "saves written beside the program" ;;
  installed)
    # A dollar sign and a percent sign too, which the desktop entry escapes.
    prefix="$work/pre fix \$HOME 100% Жук 游戏 😀"
    cmake --install "$build" --prefix "$prefix" > "$work/out.txt" 2>&1 || fail "cmake --install failed"
    [[ "$(readlink "$prefix/bin/brannoc")" == ../lib/brannoc/brannoc ]] || fail "no link in bin"
    for file in lib/brannoc/vivra-crash-reporter lib/brannoc/config/config.cfg.xml \
                lib/brannoc/data/logic/levels/campaign.xml share/icons/hicolor/32x32/apps/brannoc.png; do
      [[ -f "$prefix/$file" ]] || fail "no $file"
    done
    [[ ! -e "$prefix/lib/brannoc/demo_probes.tsv" ]] || fail "the test aids were installed"
    exec_line='Exec="'"$work"'/pre fix \\$HOME 100%% Жук 游戏 😀/bin/brannoc"'
    grep -qxF "$exec_line" "$prefix/share/applications/brannoc.desktop" ||
      fail "the desktop entry has not $exec_line: $(grep Exec= "$prefix/share/applications/brannoc.desktop")"
    touch "$work/installed"
    home="$work/домашняя 家 🏠"
    mkdir -p "$home" "$work/elsewhere"
    (cd "$work/elsewhere" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy BRANNOC_SMOKE=1 \
       XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home" \
       timeout -s KILL 330 "$prefix/bin/brannoc") > "$work/out.txt" 2>&1
    status=$?
    [[ $status -eq 0 ]] || fail "status $status"
    grep -q "smoke: main menu reached" "$work/out.txt" || fail "no main menu"
    [[ -f "$home/data/Varnholt/Brannoc/demo/saves/profiles.dat" ]] || fail "no profiles file"
    # Beside itself the game writes only its log and the defaults of the
    # settings its application configuration lacks.
    written=$(find "$prefix" "$work/elsewhere" -newer "$work/installed" -type f ! -name 'brannoc*.log' \
                   ! -path "$prefix/lib/brannoc/config/config.cfg.xml")
    [[ -z "$written" ]] || fail "wrote into the install or the working folder: $written" ;;
  *) fail "unknown case $case_name" ;;
esac
echo "passed"
