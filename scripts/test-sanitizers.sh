#!/bin/sh
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang, Lua included) in build-asan/ and runs the whole test suite there.
# Any sanitizer report fails the test that caused it.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="${GRIDHOST_ASAN_BUILD_DIR:-$root/build-asan}"
sh "$root/scripts/setup-debian.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DGRIDHOST_SANITIZE=ON -DGRIDHOST_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

# Fake stacks catch uses of a frame after its function returned, also the
# frames that a Lua error jumps over.
ASAN_OPTIONS="detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:detect_leaks=1:abort_on_error=0"
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/tests/support/ubsan_suppressions.txt"
export ASAN_OPTIONS UBSAN_OPTIONS
cd "$build"
ctest --output-on-failure -j "$(nproc)"
