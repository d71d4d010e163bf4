#!/usr/bin/env bash
# Builds the fuzz targets of every reader of outside input (clang, libFuzzer with the address and
# undefined-behaviour sanitizers), seeds each from files our own tools write, and runs them all for a
# while, as many at once as there are cores. Any sanitizer finding, crash, leak or time-out fails the
# run; the inputs that caused it are kept in build-fuzz/findings/<target>/.
#
#   tools/fuzz.sh [SECONDS] [TARGET...]
#
# SECONDS is the time of each target (default 600). test.sh runs this with a short time; run it for
# longer by hand. The corpus each target grows is kept in build-fuzz/corpus/<target>/ between runs;
# FUZZ_FRESH=1 starts from the seeds alone. A table of inputs per second, total inputs and findings
# per target ends the run (also in build-fuzz/fuzz-table.md). FUZZ_BUILD_DIR names another build
# folder configured with DUSKVORTH_FUZZ (test.sh shares its sanitizer build). FUZZ_SEED_TOOLS_DIR names
# a build folder whose make_map_seeds and make_fuzz_seeds write the seeds (test.sh uses its normal
# build's: they write the same files several times faster than sanitized ones).
set -euo pipefail
usage() {
    cat <<'EOF'
usage: tools/fuzz.sh [SECONDS] [TARGET...]
Runs each fuzz target TARGET (a reader of outside input: every one when none is given) for SECONDS
(default 600), as many at once as there are cores, and ends with a table of inputs and findings.
Environment: FUZZ_JOBS or DUSKVORTH_JOBS (targets at once, default the cores), FUZZ_BUILD_DIR (the
build folder, default build-fuzz), FUZZ_FRESH=1 (start from the seeds alone), FUZZ_SEED_TOOLS_DIR
(a build folder whose seed tools write the seeds).
EOF
}
refuse() {
    echo "fuzz: $1" >&2
    usage >&2
    exit 2
}
for word in "$@"; do
    case "$word" in
    --help | -h) usage; exit 0 ;;
    -*) refuse "unknown option $word" ;;
    esac
done
cd "$(dirname "$0")/.."

SECONDS_EACH="${1:-600}"
shift || true
[[ "$SECONDS_EACH" =~ ^[0-9]+$ ]] && [ "$SECONDS_EACH" -ge 1 ] || refuse "SECONDS is a number of seconds, not $SECONDS_EACH"
JOBS="${FUZZ_JOBS:-${DUSKVORTH_JOBS:-$(nproc)}}"
[[ "$JOBS" =~ ^[1-9][0-9]{0,3}$ ]] || refuse "FUZZ_JOBS and DUSKVORTH_JOBS are a number of targets at once from 1 to 9999, not $JOBS"
OUT="${FUZZ_BUILD_DIR:-build-fuzz}"

KNOWN=()
for src in tests/fuzz/*_fuzz.cpp; do
    name="$(basename "$src" .cpp)"
    KNOWN+=("${name%_fuzz}")
done
TARGETS=("$@")
for t in "${TARGETS[@]}"; do
    [[ " ${KNOWN[*]} " == *" $t "* ]] || refuse "no fuzz target $t (there are: ${KNOWN[*]})"
done
[ "${#TARGETS[@]}" -eq 0 ] && TARGETS=("${KNOWN[@]}")

if [ ! -f "$OUT/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$OUT" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" \
        -DDUSKVORTH_FUZZ=ON -DDUSKVORTH_TESTS=OFF -DDUSKVORTH_BENCH=OFF
fi
SEED_TOOLS="${FUZZ_SEED_TOOLS_DIR:-$OUT}"
BUILD_TARGETS=()
[ -n "${FUZZ_SEED_TOOLS_DIR:-}" ] || BUILD_TARGETS+=(make_map_seeds make_fuzz_seeds)
for t in "${TARGETS[@]}"; do BUILD_TARGETS+=("fuzz_$t"); done
cmake --build "$OUT" -j "$JOBS" --target "${BUILD_TARGETS[@]}"

# Every finding fails: leaks, undefined behaviour (also built not to recover), and aborts.
# A smaller quarantine, no fill of new blocks and freed memory kept instead of given back to the system
# after each input make allocation-heavy readers several times faster and hide nothing ASan reports.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=0:quarantine_size_mb=64:max_malloc_fill_size=0:allocator_release_to_os_interval_ms=-1"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1"

rm -rf "$OUT/seeds" "$OUT/findings" "$OUT/logs"
mkdir -p "$OUT/seeds" "$OUT/findings" "$OUT/logs"
ASAN_OPTIONS=detect_leaks=0 "$SEED_TOOLS/make_map_seeds" "$OUT/seeds/load_map"
ASAN_OPTIONS=detect_leaks=0 "$SEED_TOOLS/make_fuzz_seeds" "$OUT/seeds"
if [ "${FUZZ_FRESH:-0}" = "1" ]; then
    rm -rf "$OUT/corpus"
fi

run_one() {
    local t="$1"
    mkdir -p "$OUT/corpus/$t" "$OUT/findings/$t"
    # A single input may take long on a busy machine: only a minute per input counts as a hang.
    "$OUT/fuzz_$t" -max_total_time="$SECONDS_EACH" -timeout=60 -rss_limit_mb=2048 -print_final_stats=1 \
        -close_fd_mask=1 -artifact_prefix="$OUT/findings/$t/" \
        "$OUT/corpus/$t" "$OUT/seeds/$t" > "$OUT/logs/$t.log" 2>&1
}

declare -A STATUS
declare -A PIDS
running=0
# Waits for one of the running targets and records its exit status.
reap() {
    local done_pid rc
    set +e
    wait -n -p done_pid
    rc=$?
    set -e
    STATUS[${PIDS[$done_pid]}]=$rc
    running=$((running - 1))
}
for t in "${TARGETS[@]}"; do
    if [ ! -d "$OUT/seeds/$t" ]; then
        echo "fuzz: no seeds for $t" >&2
        exit 1
    fi
    run_one "$t" &
    PIDS[$!]="$t"
    running=$((running + 1))
    if [ "$running" -ge "$JOBS" ]; then
        reap
    fi
done
while [ "$running" -gt 0 ]; do
    reap
done

stat() { sed -n "s/^stat::$2: *//p" "$OUT/logs/$1.log" | tail -1; }
failed=0
{
    echo "| reader | inputs per second | total inputs | findings |"
    echo "|---|---|---|---|"
    for t in "${TARGETS[@]}"; do
        findings="$(find "$OUT/findings/$t" -type f | wc -l)"
        if [ "${STATUS[$t]}" != "0" ] && [ "$findings" = "0" ]; then
            findings="exit ${STATUS[$t]}"
        fi
        echo "| $t | $(stat "$t" average_exec_per_sec) | $(stat "$t" number_of_executed_units) | $findings |"
    done
} | tee "$OUT/fuzz-table.md"
for t in "${TARGETS[@]}"; do
    if [ "${STATUS[$t]}" != "0" ]; then
        failed=1
        echo "fuzz: $t found a fault (log: $OUT/logs/$t.log, inputs: $OUT/findings/$t/)" >&2
        grep -m1 -A30 -E 'ERROR|runtime error|fuzz check failed|deadly signal|timeout' "$OUT/logs/$t.log" >&2 || true
    fi
done
exit "$failed"
