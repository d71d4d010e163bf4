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

if [ "${DUSKVORTH_SKIP_SANITIZE:-0}" != "1" ]; then
    if [ ! -f build-sanitize/build.ninja ]; then
        cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDUSKVORTH_SANITIZE=ON \
            -DDUSKVORTH_BENCH=OFF
    fi
    cmake --build build-sanitize -j "$JOBS"
    (cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --output-on-failure -j "$JOBS" -L 'sanitize')
fi

if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build build -j "$JOBS"
(cd build && ctest --output-on-failure -j "$JOBS")
