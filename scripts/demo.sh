#!/bin/sh
# Installs only what the program needs to build (the compiler, CMake),
# builds only the program in build/ (the preset "program") and plays the
# Game of Life in this terminal.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
sh "$root/scripts/setup-debian.sh" build
cd "$root"
cmake --preset program >/dev/null
cmake --build --preset program -j "$(nproc)"
cd "$root/examples/life"
exec "$root/build/gridhost"
