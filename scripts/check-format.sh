#!/usr/bin/env bash
# Fails, naming each file and line, when a C++ source of the project is not formatted as .clang-format
# says. `scripts/check-format.sh --fix` formats them in place.
set -euo pipefail
cd "$(dirname "$0")/.."

list_sources() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z -- '*.cpp' '*.h'
    else
        find . -path ./build -prune -o -path './build-*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0
    fi
}

if [ "${1:-}" = "--fix" ]; then
    list_sources | xargs -0 -n 50 -P "$(nproc)" clang-format -i
    exit 0
fi
if ! list_sources | xargs -0 -n 50 -P "$(nproc)" clang-format --dry-run -Werror; then
    echo "Unformatted sources (above): scripts/check-format.sh --fix formats them." >&2
    exit 1
fi
