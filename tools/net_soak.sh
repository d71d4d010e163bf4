#!/usr/bin/env bash
# A network game as separate processes over 127.0.0.1 under the address and undefined-behaviour
# sanitizers: a host and six joined clients play a campaign level to its end (the host's own player is
# a computer hero, ten steps a tick). Prints the host's steps per second and, per client, the frames
# and bytes it received (a frame a tick: bytes per frame are bytes per tick) and its level-end line.
# Every sanitizer finding, crash, stuck process or client that got no frame fails it.
#
#   tools/net_soak.sh [--short] [--hostile] [--seconds N] [--build DIR]
#     --short     the host quits 200 ticks into the level and its clients go back to the menus and
#                 quit (test.sh runs this)
#     --hostile   the tools/bin/hostile_peer attack runs too, with one client fewer
#     --seconds N with --hostile: a timed soak instead of a level played out. The host runs on the real
#                 clock and its own player stands still; the attack lasts N seconds from the moment
#                 the host enters the level, then every program is stopped. The host's resident memory
#                 is printed every 10 s, and at the end its figure one minute into the level, at the
#                 end and the growth between them: a growth of 2 MB or more fails the soak.
#     --build DIR a build folder holding duskvorth, its demo data and hostile_peer (default build-sanitize,
#                 configured as test.sh does; a timed soak is best measured in the release build)
# Environment: LEVEL (campaign level, default 0), CLIENTS (default 6, 3 with --hostile), DUSKVORTH_JOBS
# (build jobs, default 3), HOST_WRAPPER (a command the host runs under, e.g. "heaptrack -o FILE").
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"
BUILD=build-sanitize
SHORT=0
HOSTILE=0
SECONDS_TIMED=0
usage() {
    cat <<'EOF'
usage: tools/net_soak.sh [--short] [--hostile] [--seconds N] [--build DIR]
A host and six joined clients play a campaign level out as separate programs over 127.0.0.1 under the
sanitizers; prints the host's steps a second and each client's frames, bytes and level end.
  --short      the host quits 200 ticks into the level
  --hostile    the hostile peer attacks too, with one client fewer
  --seconds N  with --hostile: a timed soak of N seconds (60 or more) on the real clock
  --build DIR  the build folder of the game, its demo data and hostile_peer (default build-sanitize)
Environment: LEVEL (campaign level, default 0), CLIENTS (1 to 6; default 6, 3 with --hostile),
DUSKVORTH_JOBS (build jobs, default 3), HOST_WRAPPER (a command the host runs under).
EOF
}
# A refused command line: the reason and the usage, status 2.
refuse() {
    echo "net_soak: $1" >&2
    usage >&2
    exit 2
}
while [ $# -gt 0 ]; do
    case "$1" in
    --help | -h) usage; exit 0 ;;
    --short) SHORT=1 ;;
    --hostile) HOSTILE=1 ;;
    --seconds)
        [[ "${2:-}" =~ ^[0-9]+$ ]] && [ "$2" -ge 60 ] || refuse "--seconds needs a number of seconds from 60"
        SECONDS_TIMED="$2"
        shift
        ;;
    --build)
        [ -n "${2:-}" ] || refuse "--build needs a folder"
        BUILD="$2"
        shift
        ;;
    *) refuse "unknown option $1" ;;
    esac
    shift
done
if [ "$SECONDS_TIMED" != 0 ] && { [ "$HOSTILE" != 1 ] || [ "$SHORT" = 1 ]; }; then
    refuse "--seconds goes with --hostile and without --short"
fi
[[ "${LEVEL:-0}" =~ ^[0-9]+$ ]] && [ "${LEVEL:-0}" -le 19 ] || refuse "LEVEL is a campaign level from 0 to 19"
[[ "${CLIENTS:-1}" =~ ^[1-6]$ ]] || refuse "CLIENTS is a number from 1 to 6"
TIMED=$([ "$SECONDS_TIMED" != 0 ] && echo 1 || echo 0)
JOBS="${DUSKVORTH_JOBS:-3}"
[[ "$JOBS" =~ ^[1-9][0-9]{0,3}$ ]] || refuse "DUSKVORTH_JOBS is a number of build jobs from 1 to 9999, not $JOBS"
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
# A process and every process below it, by id.
tree() {
    local child
    echo "$1"
    for child in $(pgrep -P "$1" 2>/dev/null); do
        tree "$child"
    done
}
cleanup() {
    # timeout passes TERM on to what it runs, a wrapper may not: each process below is told too; what
    # is left then is killed.
    local all=()
    for pid in "${PIDS[@]}"; do
        all+=($(tree "$pid"))
    done
    for pid in "${all[@]}"; do
        kill -TERM "$pid" 2>/dev/null || true
    done
    sleep 1
    for pid in "${all[@]}"; do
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
[ "$TIMED" = 1 ] && LIMIT=$((SECONDS_TIMED + 600))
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
    local wrapper=()
    [ "$dir" = "$WORK/host" ] && [ -n "${HOST_WRAPPER:-}" ] && read -r -a wrapper <<<"$HOST_WRAPPER"
    (cd "$dir" && XDG_DATA_HOME="$dir/xdg" exec timeout -s KILL "$LIMIT" "${wrapper[@]}" ./duskvorth "$@" >run.log 2>&1) &
    PIDS+=($!)
}

# The host's game process, found below the host's timeout by its program file (a wrapper may run
# between them); empty when there is none.
HOST_PID=""
find_host() {
    local pid
    HOST_PID=""
    for pid in $(tree "${PIDS[0]}"); do
        if [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$WORK/host/duskvorth" ]; then
            HOST_PID=$pid
            return
        fi
    done
}
# Its resident memory in KB, empty once it has ended.
host_rss() {
    [ -n "$HOST_PID" ] && awk '/^VmRSS:/ {print $2}' "/proc/$HOST_PID/status" 2>/dev/null
}

if [ "$TIMED" = 1 ]; then
    # The level must last: the host's player stands still on the real clock, and no program leaves at
    # the level's end; the script stops them all when the time is up.
    run host --host "$LEVEL" --wait-clients "$WAIT" --seed 5 --port "$PORT"
else
    run host --host "$LEVEL" --wait-clients "$WAIT" --computer-hero --seed 5 --fixed-step 10 --exit-at-level-end \
        --port "$PORT" $EXTRA
fi
# The others come once the host's lobby is up: a client's search gives up after its time-out (30 s),
# which a host may take to start under the sanitizers on a busy machine.
waited=0
until grep -q '^lobby: ' "$WORK/host/run.log" 2>/dev/null; do
    sleep 1
    waited=$((waited + 1))
    if [ "$waited" -ge "$LIMIT" ] || ! kill -0 "${PIDS[0]}" 2>/dev/null; then
        echo "net_soak: the host's lobby did not come up" >&2
        tail -n 5 "$WORK/host/run.log" >&2 || true
        exit 1
    fi
done
ATTACK=$([ "$TIMED" = 1 ] && echo $((SECONDS_TIMED + 300)) || echo "$LIMIT")
if [ "$HOSTILE" = 1 ]; then
    (timeout -s KILL "$LIMIT" "$BUILD/hostile_peer" --level "$LEVEL" --seed 9 --seconds "$ATTACK" --port "$PORT" \
        >"$WORK/hostile.log" 2>&1) &
    PIDS+=($!)
fi
for c in $(seq 1 "$CLIENTS"); do
    if [ "$TIMED" = 1 ]; then
        run "client$c" --join 127.0.0.1 --port "$PORT"
    else
        run "client$c" --join 127.0.0.1 --exit-at-level-end --port "$PORT"
    fi
done

if [ "$TIMED" = 1 ]; then
    # The clock starts when the host enters the level; the first minute's figure is the first sample
    # taken a minute or more into it.
    waited=0
    until grep -q '^level-entered:' "$WORK/host/run.log" 2>/dev/null; do
        sleep 1
        waited=$((waited + 1))
        find_host
        if [ "$waited" -ge 300 ] || { [ "$waited" -ge 30 ] && [ -z "$HOST_PID" ]; }; then
            echo "net_soak: the host did not enter the level" >&2
            tail -n 5 "$WORK/host/run.log" >&2 || true
            exit 1
        fi
    done
    start=$(date +%s)
    minute="" last="" elapsed=0
    while [ "$elapsed" -lt "$SECONDS_TIMED" ]; do
        sleep 10
        elapsed=$(($(date +%s) - start))
        rss=$(host_rss)
        if [ -z "$rss" ]; then
            echo "net_soak: the host ended after ${elapsed} s in the level" >&2
            tail -n 5 "$WORK/host/run.log" >&2 || true
            exit 1
        fi
        echo "host rss: ${elapsed} s ${rss} KB"
        [ -z "$minute" ] && [ "$elapsed" -ge 60 ] && minute=$rss
        last=$rss
    done
    growth=$((last - minute))
    echo "host rss: one minute into the level ${minute} KB, at ${elapsed} s ${last} KB, growth ${growth} KB"
    # The host goes: the hostile peer sees its session end and prints what it sent.
    attacking=$(kill -0 "${PIDS[1]}" 2>/dev/null && echo yes || echo no)
    kill -TERM "$HOST_PID" 2>/dev/null
    for _ in $(seq 1 60); do
        kill -0 "${PIDS[1]}" 2>/dev/null || break
        sleep 1
    done
    echo "hostile: attacking until the end: $attacking; $(cat "$WORK/hostile.log")"
    failed=0
    for name in host $(seq -f "client%g" 1 "$CLIENTS"); do
        if grep -q "ERROR: AddressSanitizer\|runtime error:" "$WORK/$name/run.log"; then
            echo "net_soak: sanitizer finding in $name:" >&2
            cat "$WORK/$name/run.log" >&2
            failed=1
        fi
    done
    if [ "$growth" -ge 2048 ]; then
        echo "net_soak: the host's memory grew by ${growth} KB after the first minute (limit 2048 KB)" >&2
        failed=1
    fi
    exit "$failed"
fi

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
