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
    (cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --output-on-failure -j "$JOBS" -L "$SANITIZE_GROUPS")
fi

# The map loader under libFuzzer for a bounded time, seeded with maps from our own writer.
if [ "${DUSKVORTH_SKIP_FUZZ:-0}" != "1" ]; then
    if [ ! -f build-fuzz/build.ninja ]; then
        CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DDUSKVORTH_FUZZ=ON -DDUSKVORTH_TESTS=OFF -DDUSKVORTH_BENCH=OFF
    fi
    cmake --build build-fuzz -j "$JOBS" --target fuzz_load_map make_map_seeds
    rm -rf build-fuzz/map-seeds build-fuzz/map-corpus
    ASAN_OPTIONS=detect_leaks=0 build-fuzz/make_map_seeds build-fuzz/map-seeds
    mkdir -p build-fuzz/map-corpus
    (cd build-fuzz && ASAN_OPTIONS=detect_leaks=1 ./fuzz_load_map -max_total_time=60 -rss_limit_mb=2048 \
        map-corpus map-seeds)
fi

if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build build -j "$JOBS"
(cd build && ctest --output-on-failure -j "$JOBS")
