#!/usr/bin/env bash
# Builds Duskvorth (installing what it needs the first time) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build build --target duskvorth demo_data
exec ./build/duskvorth "$@"
