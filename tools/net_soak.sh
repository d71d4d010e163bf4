#!/usr/bin/env bash
# A network game as separate processes over 127.0.0.1 under the address and undefined-behaviour
# sanitizers: a host and six joined clients play a campaign level to its end (the host's own player is
# a computer hero, ten steps a tick). Prints the host's steps per second and, per client, the frames
# and bytes it received (a frame a tick: bytes per frame are bytes per tick) and its level-end line.
# Every sanitizer finding, crash, stuck process or client that got no frame fails it.
#
#   tools/net_soak.sh [--short] [--hostile] [--build DIR]
#     --short     the host quits 200 ticks into the level and its clients go back to the menus and
#                 quit (test.sh runs this)
#     --hostile   the tools/bin/hostile_peer attack runs too, with one client fewer
#     --build DIR a build folder holding duskvorth, its demo data and hostile_peer (default build-sanitize,
#                 configured as test.sh does)
# Environment: LEVEL (campaign level, default 0), CLIENTS (default 6, 3 with --hostile), DUSKVORTH_JOBS
# (build jobs, default 3).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"
BUILD=build-sanitize
SHORT=0
HOSTILE=0
while [ $# -gt 0 ]; do
    case "$1" in
    --short) SHORT=1 ;;
    --hostile) HOSTILE=1 ;;
    --build) BUILD="$2"; shift ;;
    *) echo "usage: tools/net_soak.sh [--short] [--hostile] [--build DIR]" >&2; exit 2 ;;
    esac
    shift
done
JOBS="${DUSKVORTH_JOBS:-3}"
if [ "$BUILD" = build-sanitize ] && [ ! -f build-sanitize/build.ninja ]; then
    CC=clang CXX=clang++ cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DDUSKVORTH_SANITIZE=ON -DDUSKVORTH_FUZZ=ON -DDUSKVORTH_BENCH=OFF \
        -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1"
fi
LEVEL="${LEVEL:-0}"
TARGETS=(duskvorth demo_data)
[ "$HOSTILE" = 1 ] && TARGETS+=(hostile_peer)
cmake --build "$BUILD" -j "$JOBS" --target "${TARGETS[@]}"
BUILD="$(cd "$BUILD" && pwd)"

# A UDP port of 127.0.0.1 that nothing uses now.
PORT=""
for _ in $(seq 1 50); do
    candidate=$(shuf -i 20000-60999 -n 1)
    if ! ss -Hlun "sport = :$candidate" | grep -q .; then
        PORT=$candidate
        break
    fi
done
[ -n "$PORT" ] || { echo "net_soak: no free port" >&2; exit 1; }

WORK=$(mktemp -d /tmp/duskvorth-net-soak.XXXXXX)
PIDS=()
cleanup() {
    for pid in "${PIDS[@]}"; do
        kill -9 "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null DUSKVORTH_NO_DIALOGS=1 DUSKVORTH_ASSUME_ACCELERATED=1
# The GL driver keeps allocations of its own until exit: leaks are checked by the unit tests.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1
LIMIT=$([ "$SHORT" = 1 ] && echo 300 || echo 1200) # seconds before a process counts as stuck
EXTRA=$([ "$SHORT" = 1 ] && echo "--exit-in-level 200" || echo "")
CLIENTS="${CLIENTS:-$([ "$HOSTILE" = 1 ] && echo 3 || echo 6)}"
WAIT=$([ "$HOSTILE" = 1 ] && echo $((CLIENTS + 2)) || echo "$CLIENTS")

run() { # run NAME ARGS...: the game in a folder of its own, beside this script
    local dir="$WORK/$1"
    shift
    mkdir -p "$dir/data"
    for pak in 01 02 03 21 25; do ln -s "$BUILD/data/$pak" "$dir/data/$pak"; done
    # A copy of the program: its settings and play lists are written beside it, not into the build.
    cp "$BUILD/duskvorth" "$dir/duskvorth"
    (cd "$dir" && XDG_DATA_HOME="$dir/xdg" exec timeout -s KILL "$LIMIT" ./duskvorth "$@" >run.log 2>&1) &
    PIDS+=($!)
}

run host --host "$LEVEL" --wait-clients "$WAIT" --computer-hero --seed 5 --fixed-step 10 --exit-at-level-end \
    --port "$PORT" $EXTRA
if [ "$HOSTILE" = 1 ]; then
    (timeout -s KILL "$LIMIT" "$BUILD/hostile_peer" --level "$LEVEL" --seed 9 --seconds "$LIMIT" --port "$PORT" \
        >"$WORK/hostile.log" 2>&1) &
    PIDS+=($!)
fi
for c in $(seq 1 "$CLIENTS"); do
    run "client$c" --join 127.0.0.1 --exit-at-level-end --port "$PORT"
done

failed=0
names=(host $([ "$HOSTILE" = 1 ] && echo hostile) $(seq -f "client%g" 1 "$CLIENTS"))
for i in "${!PIDS[@]}"; do
    status=0
    wait "${PIDS[$i]}" || status=$?
    # The host of --short leaves the level early: status 3 (no level end); anything else but 0 fails.
    if [ "$status" != 0 ] && ! { [ "$SHORT" = 1 ] && [ "$i" = 0 ] && [ "$status" = 3 ]; }; then
        echo "net_soak: ${names[$i]} ended with status $status" >&2
        failed=1
    fi
done
PIDS=()

echo "host: $(grep '^net: host' "$WORK/host/run.log" || true)"
echo "host: $(grep '^level-end' "$WORK/host/run.log" || true)"
[ "$HOSTILE" = 1 ] && echo "hostile: $(cat "$WORK/hostile.log")"
for c in $(seq 1 "$CLIENTS"); do
    log="$WORK/client$c/run.log"
    echo "client$c: $(grep '^net: client' "$log" || true) | $(grep '^level-end' "$log" || true)"
    if ! grep -q '^net: client frames [1-9]' "$log"; then
        echo "net_soak: client$c received no frame" >&2
        failed=1
    fi
done
for name in host $(seq -f "client%g" 1 "$CLIENTS"); do
    if grep -q "ERROR: AddressSanitizer\|runtime error:" "$WORK/$name/run.log"; then
        echo "net_soak: sanitizer finding in $name:" >&2
        cat "$WORK/$name/run.log" >&2
        failed=1
    fi
done
if [ "$failed" != 0 ]; then
    for name in host $(seq -f "client%g" 1 "$CLIENTS"); do
        echo "--- $name, the end of its output:" >&2
        tail -n 5 "$WORK/$name/run.log" >&2
    done
fi
exit "$failed"
