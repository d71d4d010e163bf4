#!/usr/bin/env bash
# Builds Duskvorth and runs the whole test suite (installing what it needs the first time).
# The tests of the code that reads outside input also run in a sanitizer build, first.
set -euo pipefail
usage() {
    cat <<'EOF'
usage: ./test.sh
Installs what is missing, builds, and runs the whole test suite (format check, sanitizer build, fuzzing,
the other test groups).
Environment: DUSKVORTH_JOBS (build and test jobs, default the cores), DUSKVORTH_TEST_SEED (the order of the
tests that share a process), DUSKVORTH_SKIP_SANITIZE=1 and DUSKVORTH_SKIP_FUZZ=1 (skip a stage),
DUSKVORTH_FUZZ_SECONDS (each fuzz target's time), SDL_VIDEODRIVER and ALSOFT_DRIVERS (default offscreen
and null: headless and silent).
EOF
}
case "${1:-}" in
"") ;;
--help | -h) usage; exit 0 ;;
*) { echo "test: $1: it takes no arguments"; usage; } >&2; exit 2 ;;
esac
refuse() {
    { echo "test: $1"; usage; } >&2
    exit 2
}
[[ "${DUSKVORTH_JOBS:-1}" =~ ^[1-9][0-9]{0,3}$ ]] ||
    refuse "DUSKVORTH_JOBS is a number of jobs from 1 to 9999, not $DUSKVORTH_JOBS"
[[ "${DUSKVORTH_TEST_SEED:-1}" =~ ^[1-9][0-9]{0,4}$ ]] ||
    refuse "DUSKVORTH_TEST_SEED is a number from 1 to 99999, not $DUSKVORTH_TEST_SEED"
[[ "${DUSKVORTH_FUZZ_SECONDS:-1}" =~ ^[1-9][0-9]*$ ]] ||
    refuse "DUSKVORTH_FUZZ_SECONDS is a number of seconds from 1, not $DUSKVORTH_FUZZ_SECONDS"
cd "$(dirname "$0")"
scripts/install-deps.sh

# Tests run headless: a real GL context without an X server, sound with no device.
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
export DUSKVORTH_NO_DIALOGS=1
unset DISPLAY || true

JOBS="${DUSKVORTH_JOBS:-$(nproc)}"
# The test groups of the code that reads outside input (files, the network, settings), and the
# computer players' soak (seven of them on the largest demo level for 20,000 steps).
SANITIZE_LIST="core data platform world creatures media net frontend soak"
SANITIZE_GROUPS="^($(echo $SANITIZE_LIST | tr ' ' '|'))\$"

# Each stage's time, printed at the end (also when a stage fails).
STAGES=()
STAGE_START=$SECONDS
TEST_START=$SECONDS
stage_done() {
    STAGES+=("$(printf '%-34s %5d s' "$1" $((SECONDS - STAGE_START)))")
    STAGE_START=$SECONDS
}
print_stages() {
    local status=$?
    [ "$STAGE_START" -lt "$SECONDS" ] && [ $status -ne 0 ] && stage_done "(failed here)"
    echo "== test.sh stage times =="
    for line in "${STAGES[@]}"; do echo "$line"; done
    printf '%-34s %5d s\n' "total" $((SECONDS - TEST_START))
    echo "test order seed: $SEED (DUSKVORTH_TEST_SEED=$SEED ./test.sh runs the tests in the same order)"
}

# Tests that share a process (the sharded programs) run in an order shuffled by a seed, printed here and
# at the end, so that no test can lean on one that ran before it: DUSKVORTH_TEST_SEED=N repeats an order.
SEED="${DUSKVORTH_TEST_SEED:-$(( (RANDOM * 32768 + RANDOM) % 99999 + 1 ))}"
echo "test order seed: $SEED"
export GTEST_SHUFFLE=1 GTEST_RANDOM_SEED="$SEED"
trap print_stages EXIT

# Every C++ source is formatted as .clang-format says (scripts/check-format.sh --fix formats them).
scripts/check-format.sh
stage_done "format check"

# The groups that run under the sanitizers run there only: the normal build builds and runs the others
# (all of them when the sanitizer stage is skipped).
NORMAL_GROUPS=""
if [ "${DUSKVORTH_SKIP_SANITIZE:-0}" != "1" ]; then
    for dir in tests/*/; do
        group="$(basename "$dir")"
        case " $SANITIZE_LIST support fuzz " in *" $group "*) continue ;; esac
        NORMAL_GROUPS="$NORMAL_GROUPS;$group"
    done
    NORMAL_GROUPS="${NORMAL_GROUPS#;}"
fi

# The normal build first: its demo data serves the sanitizer build too, whose generator runs many times
# slower (the generator's code is still tested under the sanitizers).
# Both builds treat a compiler warning as an error.
if [ ! -f build/build.ninja ] || ! grep -qx "DUSKVORTH_TEST_GROUPS:STRING=$NORMAL_GROUPS" build/CMakeCache.txt ||
    ! grep -qx "DUSKVORTH_WERROR:BOOL=ON" build/CMakeCache.txt; then
    # The groups that share a process per shard under the sanitizers do so here too.
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DDUSKVORTH_SHARD_TESTS=ON \
        -DDUSKVORTH_TEST_GROUPS="$NORMAL_GROUPS" -DDUSKVORTH_WERROR=ON
fi
cmake --build build -j "$JOBS"
stage_done "normal build"

# One clang build serves the sanitizer tests and the fuzz targets: the game code is built once with
# the address and undefined-behaviour sanitizers and libFuzzer's coverage, optimised a little and with
# line tables only (sanitized code runs several times faster than unoptimised, stack traces keep their
# lines, and the build and its links stay small).
if [ -f build-sanitize/CMakeCache.txt ] && ! grep -q '^DUSKVORTH_FUZZ:BOOL=ON' build-sanitize/CMakeCache.txt; then
    rm -rf build-sanitize # an older gcc-only sanitizer build
fi
if [ ! -f build-sanitize/build.ninja ] || ! grep -qx "DUSKVORTH_WERROR:BOOL=ON" build-sanitize/CMakeCache.txt; then
    CC=clang CXX=clang++ cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DDUSKVORTH_SANITIZE=ON -DDUSKVORTH_FUZZ=ON -DDUSKVORTH_BENCH=OFF -DDUSKVORTH_WERROR=ON \
        -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" \
        -DDUSKVORTH_DEMO_DATA_FROM="$PWD/build/data"
fi
stage_done "sanitizer build configured"

if [ "${DUSKVORTH_SKIP_SANITIZE:-0}" != "1" ]; then
    # Only what those groups run: their test programs, the game (the program tests start it) and the
    # data and pak tools they read.
    SANITIZE_TARGETS=(duskvorth demo_data make_pak)
    for group in $SANITIZE_LIST; do
        [ -d "tests/$group" ] && SANITIZE_TARGETS+=("tests_$group")
    done
    cmake --build build-sanitize -j "$JOBS" --target "${SANITIZE_TARGETS[@]}"
    stage_done "sanitizer build"
    # Every sanitizer finding fails its test: leaks, memory faults and undefined behaviour alike.
    (cd build-sanitize && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
        UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1 \
        ctest --output-on-failure -j "$JOBS" -L "$SANITIZE_GROUPS")
    stage_done "sanitizer tests"
    # A network game of separate programs under the sanitizers: a host and two clients for 200 ticks.
    CLIENTS=2 DUSKVORTH_JOBS="$JOBS" tools/net_soak.sh --short --build build-sanitize
    stage_done "network soak (sanitizers)"
fi

# Every reader of outside input under libFuzzer for a bounded time each (the maps, paks, saved heroes,
# graphics files, atlas layouts, settings, input scripts, sound archives and sound files), seeded with
# files from our own writers (the normal build's, which write the same files faster).
# tools/fuzz.sh runs them for longer. Each target runs 20 s, or 10 s where fewer than four run at once
# (the stage would otherwise take over three minutes of a two-core machine).
if [ "${DUSKVORTH_SKIP_FUZZ:-0}" != "1" ]; then
    FUZZ_SECONDS=20
    if [ "$JOBS" -lt 4 ]; then FUZZ_SECONDS=10; fi
    FUZZ_BUILD_DIR=build-sanitize FUZZ_SEED_TOOLS_DIR=build FUZZ_FRESH=1 \
        tools/fuzz.sh "${DUSKVORTH_FUZZ_SECONDS:-$FUZZ_SECONDS}"
    stage_done "fuzz build and run"
fi

(cd build && ctest --output-on-failure -j "$JOBS")
stage_done "normal tests"
