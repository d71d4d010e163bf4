#!/usr/bin/env bash
# Plays every campaign level with computer players alone (the hero too), headless, and prints a table:
# level, winner, hero class, steps, wall time and the state hash. A level that is not won within the cap
# shows "none" and makes the script fail.
#   tools/play_levels.sh [BUILD_DIR] [LEVEL...]
# Environment: SEED (default 1), STEPS_PER_TICK (default 100), CAP (steps, default 200000).
# Sound is on: on the fixed-step clock it plays on the game's stepped device, whose time follows the steps
# (no sound card is used), so a hash holds for that seed and steps per tick with sound on.
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
shift || true
LEVELS=("$@")
[ ${#LEVELS[@]} -eq 0 ] && LEVELS=($(seq 0 19))
SEED="${SEED:-1}"
STEPS_PER_TICK="${STEPS_PER_TICK:-100}"
CAP="${CAP:-200000}"
if [ ! -x "$BUILD/duskvorth" ] || [ ! -d "$BUILD/data" ]; then
    echo "play_levels: no game or data in $BUILD (build it first)" >&2
    exit 2
fi

# The program writes its settings beside itself: it runs from a copy in a folder of its own, reading the
# demo data's archives through links. The folders it writes into (a won level's saved hero, play lists)
# are copies, so that the build's demo data stays as its generator wrote it.
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cp "$BUILD/duskvorth" "$WORK/"
mkdir -p "$WORK/data"
for pak in "$BUILD"/data/*; do
    case "$(basename "$pak")" in
    Saves | MapLists) cp -r "$pak" "$WORK/data/" ;;
    *) [ -e "$pak" ] && ln -s "$(readlink -f "$pak")" "$WORK/data/$(basename "$pak")" ;;
    esac
done

export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null DUSKVORTH_NO_DIALOGS=1 DUSKVORTH_ASSUME_ACCELERATED=1
# The cap in ticks, with room for the start-up ticks before the level.
TICKS=$(( CAP / STEPS_PER_TICK + 200 ))
failed=0
printf '%-6s %-24s %-6s %-8s %-9s %s\n' level winner class steps wall_s hash
for level in "${LEVELS[@]}"; do
    start=$(date +%s.%N)
    line="$(cd "$WORK" && XDG_DATA_HOME="$WORK/xdg" ./duskvorth --play "$level" --computer-hero --seed "$SEED" \
        --fixed-step "$STEPS_PER_TICK" --exit-at-level-end --exit-after "$TICKS" 2>/dev/null | grep '^level-end:' | tail -1)"
    end=$(date +%s.%N)
    wall=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')
    steps="$(sed -n 's/.* steps \([0-9]*\) .*/\1/p' <<<"$line")"
    hash="$(sed -n 's/.* hash \([0-9a-f]*\).*/\1/p' <<<"$line")"
    if [[ "$line" == *'winner "'* ]]; then
        winner="$(sed -n 's/.*winner "\(.*\)" class.*/\1/p' <<<"$line")"
        class="$(sed -n 's/.*" class \([0-9]*\) .*/\1/p' <<<"$line")"
    else
        winner=none class=- failed=1
    fi
    [ -z "$line" ] && { steps=- hash=-; failed=1; }
    printf '%-6s %-24s %-6s %-8s %-9s %s\n' "$level" "$winner" "$class" "${steps:--}" "$wall" "${hash:--}"
done
exit $failed
