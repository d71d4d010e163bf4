#!/usr/bin/env bash
# Plays every campaign level with computer players alone (the hero too), headless, and prints a table:
# level, winner, hero class, steps, wall time and the state hash. A level that is not won within the cap
# shows "none" and makes the script fail.
#   tools/play_levels.sh [BUILD_DIR] [LEVEL...]
# Environment: SEED (default 1), STEPS_PER_TICK (default 100), CAP (steps, default 200000).
# Sound is on: on the fixed-step clock it plays on the game's stepped device, whose time follows the steps
# (no sound card is used), so a hash holds for that seed and steps per tick with sound on.
set -uo pipefail
usage() {
    cat <<'EOF'
usage: tools/play_levels.sh [BUILD_DIR] [LEVEL...]
Plays each campaign level LEVEL (0 to 19; all when none is given) with computer players alone, headless,
with the game and demo data of BUILD_DIR (default build), and prints level, winner, hero class, steps,
wall time and state hash. Fails when a level is not won within the cap.
Environment: SEED (random seed, default 1), STEPS_PER_TICK (1 to 100, default 100), CAP (the cap in
game steps, default 200000).
EOF
}
# A refused command line: the reason and the usage, status 2.
refuse() {
    echo "play_levels: $1" >&2
    usage >&2
    exit 2
}
for word in "$@"; do
    case "$word" in
    --help | -h) usage; exit 0 ;;
    -*) refuse "unknown option $word" ;;
    esac
done
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
shift || true
LEVELS=("$@")
for level in "${LEVELS[@]}"; do
    [[ "$level" =~ ^[0-9]+$ ]] && [ "$level" -le 19 ] || refuse "a level is a campaign level from 0 to 19, not $level"
done
[ ${#LEVELS[@]} -eq 0 ] && LEVELS=($(seq 0 19))
SEED="${SEED:-1}"
STEPS_PER_TICK="${STEPS_PER_TICK:-100}"
CAP="${CAP:-200000}"
[[ "$SEED" =~ ^[0-9]+$ ]] || refuse "SEED is a number, not $SEED"
[[ "$STEPS_PER_TICK" =~ ^[0-9]+$ ]] && [ "$STEPS_PER_TICK" -ge 1 ] && [ "$STEPS_PER_TICK" -le 100 ] ||
    refuse "STEPS_PER_TICK is a number from 1 to 100, not $STEPS_PER_TICK"
[[ "$CAP" =~ ^[0-9]+$ ]] || refuse "CAP is a number of steps, not $CAP"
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
    (cd "$WORK" && XDG_DATA_HOME="$WORK/xdg" ./duskvorth --play "$level" --computer-hero --seed "$SEED" \
        --fixed-step "$STEPS_PER_TICK" --exit-at-level-end --exit-after "$TICKS" >"$WORK/output" 2>"$WORK/errors")
    status=$?
    line="$(grep '^level-end:' "$WORK/output" | tail -1)"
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
    # A game that ended with no level-end line at all (a refused option, a crash): what it said.
    if [ -z "$line" ]; then
        echo "play_levels: level $level: the game ended with status $status" >&2
        tail -n 5 "$WORK/errors" >&2
    fi
done
exit $failed
