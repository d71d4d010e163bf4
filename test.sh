#!/usr/bin/env bash
# Builds Duskvorth and runs the whole test suite (installing what it needs the first time).
# The tests of the code that reads outside input also run in a sanitizer build, first.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

# Tests run headless: a real GL context without an X server, sound with no device.
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
export DUSKVORTH_NO_DIALOGS=1
unset DISPLAY || true

JOBS="$(nproc)"
# The test groups of the code that reads outside input (files, the network, settings).
SANITIZE_GROUPS='^(core|data|platform|world|creatures|media|net)$'

if [ "${DUSKVORTH_SKIP_SANITIZE:-0}" != "1" ]; then
    if [ ! -f build-sanitize/build.ninja ]; then
        cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDUSKVORTH_SANITIZE=ON \
            -DDUSKVORTH_BENCH=OFF
    fi
    cmake --build build-sanitize -j "$JOBS"
    # Every sanitizer finding fails its test: leaks, memory faults and undefined behaviour alike.
    (cd build-sanitize && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
        UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1 \
        ctest --output-on-failure -j "$JOBS" -L "$SANITIZE_GROUPS")
fi

# Every reader of outside input under libFuzzer for a bounded time each (the maps, paks, saved heroes,
# graphics files, atlas layouts, settings and input scripts), seeded with files from our own writers.
# tools/fuzz.sh runs them for longer.
if [ "${DUSKVORTH_SKIP_FUZZ:-0}" != "1" ]; then
    FUZZ_FRESH=1 tools/fuzz.sh "${DUSKVORTH_FUZZ_SECONDS:-25}"
fi

if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build build -j "$JOBS"
(cd build && ctest --output-on-failure -j "$JOBS")
