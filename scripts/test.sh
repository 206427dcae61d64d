#!/bin/sh
# Builds everything and runs the whole test suite.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
sh "$root/scripts/build.sh"
cd "$root/build"
ctest --output-on-failure -j "$(nproc)"
