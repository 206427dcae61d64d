#!/bin/sh
# Builds the terminal program in build-posix/ against the plain POSIX
# headers (GRIDHOST_STRICT_POSIX), with the portable fallbacks of the
# Linux-only calls in place of Linux's own (GRIDHOST_PORTABLE_FALLBACKS),
# and runs the whole test suite there (the preset "strict-posix"): the
# fallbacks' own tests (tests/platform/system) and every test of the
# program over them, in real terminals too.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
sh "$root/scripts/setup-debian.sh" build tests terminals
cd "$root"
cmake --preset strict-posix >/dev/null
cmake --build --preset strict-posix -j "$(nproc)"
ctest --preset strict-posix -j "$(nproc)"
