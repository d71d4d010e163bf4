#!/usr/bin/env bash
# Runs the tests of the code shared between threads (the ping thread and the game list it reads, the
# pinger, the HTTP client and the list service, the window's X error state that Xlib sets on whichever
# thread reads an error) under ThreadSanitizer, in a clang build of its own
# (build-tsan, or TSAN_BUILD_DIR). Any data race or other finding fails the run.
#
#   tools/tsan.sh
set -euo pipefail
usage() {
    cat <<'EOF'
usage: tools/tsan.sh
Runs the tests of the code shared between threads under ThreadSanitizer, in a build of its own.
Environment: TSAN_BUILD_DIR (the build folder, default build-tsan), DUSKVORTH_JOBS (build jobs, default
the cores), SDL_VIDEODRIVER and ALSOFT_DRIVERS (default offscreen and null: headless and silent).
EOF
}
case "${1:-}" in
"") ;;
--help | -h) usage; exit 0 ;;
*) { echo "tsan: $1: it takes no arguments"; usage; } >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."
OUT="${TSAN_BUILD_DIR:-build-tsan}"
JOBS="${DUSKVORTH_JOBS:-$(nproc)}"
if ! [[ "$JOBS" =~ ^[1-9][0-9]{0,3}$ ]]; then
    { echo "tsan: DUSKVORTH_JOBS is a number of build jobs from 1 to 9999, not $JOBS"; usage; } >&2
    exit 2
fi

if [ ! -f "$OUT/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$OUT" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDUSKVORTH_TSAN=ON \
        -DDUSKVORTH_BENCH=OFF -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1"
fi
cmake --build "$OUT" -j "$JOBS" --target tests_net tests_platform tests_render

export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}" DUSKVORTH_NO_DIALOGS=1
export TSAN_OPTIONS="halt_on_error=1:abort_on_error=1:second_deadlock_stack=1"
"$OUT/tests_net" --gtest_filter='WebListTest.*:WebGameIds.*'
"$OUT/tests_platform" --gtest_filter='Pinger.*:HttpClient.*'
# A real window under xvfb-run (skipped where it is not installed).
"$OUT/tests_render" --gtest_filter='WindowOtherThread.*'
