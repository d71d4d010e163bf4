#!/usr/bin/env bash
# Fails, naming each file and line, when a C++ source of the project is not formatted as .clang-format
# says. `scripts/check-format.sh --fix` formats them in place.
set -euo pipefail
usage() {
    cat <<'EOF'
usage: scripts/check-format.sh [--fix]
Fails, naming each file and line, when a C++ source of the project is not formatted as .clang-format
says; --fix formats them in place.
EOF
}
FIX=0
case "${1:-}" in
"") ;;
--fix) FIX=1 ;;
--help | -h) usage; exit 0 ;;
*) { echo "check-format: $1: unknown option"; usage; } >&2; exit 2 ;;
esac
if [ $# -gt 1 ]; then
    { echo "check-format: $2: too many arguments"; usage; } >&2
    exit 2
fi
cd "$(dirname "$0")/.."

list_sources() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z -- '*.cpp' '*.h'
    else
        find . -path ./build -prune -o -path './build-*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0
    fi
}

if [ "$FIX" = 1 ]; then
    list_sources | xargs -0 -n 50 -P "$(nproc)" clang-format -i
    exit 0
fi
if ! list_sources | xargs -0 -n 50 -P "$(nproc)" clang-format --dry-run -Werror; then
    echo "Unformatted sources (above): scripts/check-format.sh --fix formats them." >&2
    exit 1
fi
