#!/usr/bin/env bash
# The computer players' soak under the address and undefined-behaviour sanitizers: seven computer
# players on the largest demo level for 20,000 steps (tests/soak). Every sanitizer finding fails it.
# test.sh runs it in its sanitizer stage too; this runs it alone, in the same build.
set -euo pipefail
usage() {
    cat <<'EOF'
usage: tools/soak.sh
Runs the computer players' soak (tests/soak) alone in the sanitizer build (build-sanitize).
Environment: DUSKVORTH_JOBS (build jobs, default 3).
EOF
}
case "${1:-}" in
"") ;;
--help | -h) usage; exit 0 ;;
*) { echo "soak: $1: it takes no arguments"; usage; } >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."
JOBS="${DUSKVORTH_JOBS:-3}"
if ! [[ "$JOBS" =~ ^[1-9][0-9]{0,3}$ ]]; then
    { echo "soak: DUSKVORTH_JOBS is a number of build jobs from 1 to 9999, not $JOBS"; usage; } >&2
    exit 2
fi
if [ ! -f build-sanitize/build.ninja ]; then
    CC=clang CXX=clang++ cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DDUSKVORTH_SANITIZE=ON -DDUSKVORTH_FUZZ=ON -DDUSKVORTH_BENCH=OFF \
        -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1"
fi
cmake --build build-sanitize -j "$JOBS" --target tests_soak demo_data
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1 \
    build-sanitize/tests_soak
