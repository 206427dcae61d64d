#!/bin/sh
# Builds the libFuzzer targets (clang, ASan and UBSan) in build-fuzz/ (the
# preset "fuzzing") and runs each for a bounded time, starting from its
# corpus in tests/fuzz/corpus.
#
#   sh scripts/fuzz.sh                 # every target, 60 seconds each
#   sh scripts/fuzz.sh 3600 renderer   # one target for an hour
#
# Targets: host_functions, console_input, input_decoder, renderer,
# recording_reader. New inputs are kept in build-fuzz/corpus/<target>; with
# GRIDHOST_FUZZ_MERGE=1 the ones that add coverage are merged back into
# tests/fuzz/corpus/<target>. A failing input is left in
# build-fuzz/artifacts/ and the script fails.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
seconds="${1:-60}"
[ $# -gt 0 ] && shift
targets="${*:-host_functions console_input input_decoder renderer recording_reader}"

sh "$root/scripts/setup-debian.sh" build tests sanitizers
cd "$root"
cmake --preset fuzzing >/dev/null
for target in $targets; do
    cmake --build --preset fuzzing -j "$(nproc)" --target "fuzz_$target" >/dev/null
done

ASAN_OPTIONS="detect_stack_use_after_return=1:detect_leaks=1"
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/tests/support/ubsan_suppressions.txt"
export ASAN_OPTIONS UBSAN_OPTIONS
mkdir -p "$build/artifacts"
for target in $targets; do
    seeds="$root/tests/fuzz/corpus/$target"
    found="$build/corpus/$target"
    mkdir -p "$found"
    # The host function target keeps one Lua state from input to input, so
    # its allocations never balance within one input; leaks are still
    # looked for when the run ends.
    extra=""
    [ "$target" = host_functions ] && extra="-detect_leaks=0"
    echo "fuzz: $target for $seconds s"
    # shellcheck disable=SC2086
    "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 $extra \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
        "$found" "$seeds" 2>"$build/fuzz-$target.log" || {
        tail -n 60 "$build/fuzz-$target.log" >&2
        echo "fuzz: $target FAILED; the input is in $build/artifacts/" >&2
        exit 1
    }
    grep -E "^stat::(number_of_executed_units|peak_rss_mb)|^Done" "$build/fuzz-$target.log" | tr '\n' ' '
    echo
    if [ "${GRIDHOST_FUZZ_MERGE:-0}" = 1 ]; then
        # Edge coverage only, so that the corpus in the tree stays small.
        "$build/tests/fuzz/fuzz_$target" -merge=1 -use_counters=0 -use_value_profile=0 -max_len=4096 \
            "$seeds" "$found" 2>/dev/null
    fi
done
