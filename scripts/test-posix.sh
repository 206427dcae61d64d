#!/bin/sh
# Builds the terminal program in build-posix/ against the plain POSIX
# headers (GRIDHOST_STRICT_POSIX), with the portable fallbacks of the
# Linux-only calls in place of Linux's own (GRIDHOST_PORTABLE_FALLBACKS),
# and runs the whole test suite there: the fallbacks' own tests
# (tests/platform/system) and every test of the program over them, in real
# terminals too.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="${GRIDHOST_POSIX_BUILD_DIR:-$root/build-posix}"
sh "$root/scripts/setup-debian.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRIDHOST_STRICT_POSIX=ON \
    -DGRIDHOST_PORTABLE_FALLBACKS=ON -DGRIDHOST_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
cd "$build"
ctest --output-on-failure -j "$(nproc)"
