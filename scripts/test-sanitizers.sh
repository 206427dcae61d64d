#!/bin/sh
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang, Lua included) in build-asan/ and runs the whole test suite there
# (the preset "sanitizers", which sets the sanitizers' options). Any
# sanitizer report fails the test that caused it.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
sh "$root/scripts/setup-debian.sh" build tests sanitizers terminals
cd "$root"
cmake --preset sanitizers >/dev/null
cmake --build --preset sanitizers -j "$(nproc)"
# The preset's ASAN_OPTIONS switch fake stacks on: they catch uses of a
# frame after its function returned, also the frames that a Lua error
# jumps over.
ctest --preset sanitizers -j "$(nproc)"
