#!/usr/bin/env bash
# Fails when a configuration key is declared by more than one typed value
# (ConfigValueReadOnly, UserConfigValueReadOnly, UserConfigValue) in the
# sources below ROOT, naming every place that declares it. Two declarations
# of one key are two kept copies that a reload updates apart, and can
# disagree on the type or the default.
#
#     tests/tools/config_keys_once.sh [ROOT]
#
# ROOT defaults to the checkout; its tests/ and build/ folders are left out
# (tests keep trees of their own). Comments are passed over, and a key may
# stand on the line after the value's name.
set -euo pipefail
root=${1:-"$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"}
cd "$root"

mapfile -d '' files < <(find . \( -path ./tests -o -path ./build -o -path './.*' \) -prune -o \
                          -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
[[ ${#files[@]} -gt 0 ]] || { echo "config_keys_once: no sources below $root" >&2; exit 2; }

awk '
FNR == 1 { pending = 0; in_block = 0 }
{
    line = $0
    # Block comments, then line comments (a "//" inside a string is rare
    # enough in a declaration line to ignore).
    if (in_block) {
        if (index(line, "*/") == 0) next
        line = substr(line, index(line, "*/") + 2); in_block = 0
    }
    while (index(line, "/*") > 0) {
        start = index(line, "/*")
        rest = substr(line, start + 2)
        if (index(rest, "*/") == 0) { line = substr(line, 1, start - 1); in_block = 1; break }
        line = substr(line, 1, start - 1) substr(rest, index(rest, "*/") + 2)
    }
    if (index(line, "//") > 0) line = substr(line, 1, index(line, "//") - 1)

    if (pending) {
        pending = 0
        if (match(line, /"[^"]*"/)) { record(substr(line, RSTART + 1, RLENGTH - 2), pending_place); next }
    }
    if (line ~ /^[ \t]*extern[ \t]/) next
    if (match(line, /(UserConfigValue|UserConfigValueReadOnly|ConfigValueReadOnly)[ \t]*<[^>]*>[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*[({]/)) {
        place = FILENAME ":" FNR
        sub(/^\.\//, "", place)
        after = substr(line, RSTART + RLENGTH)
        if (match(after, /"[^"]*"/))
            record(substr(after, RSTART + 1, RLENGTH - 2), place)
        else if (after ~ /^[ \t]*$/ || after ~ /^[ \t]*[A-Za-z_:()]*[ \t]*,[ \t]*$/) {
            pending = 1; pending_place = place
        }
    }
}
function record(key, where) {
    count[key]++
    places[key] = places[key] (count[key] > 1 ? ", " : "") where
}
END {
    bad = 0
    for (key in count) if (count[key] > 1) {
        printf "configuration key \"%s\" declared %d times: %s\n", key, count[key], places[key]
        bad++
    }
    if (bad) { printf "%d keys declared more than once; declare each once and include its header\n", bad; exit 1 }
    n = 0; for (key in count) n++
    printf "%d configuration keys, each declared once\n", n
}' "${files[@]}"
