#!/bin/sh
# Brings the program, build/gridhost, up to date: in the tree build/ is
# already (the preset "default" of the suite, or "program" of the demo),
# else in a new one of the preset "program", which builds only what the
# program needs and what installing it installs.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
sh "$root/scripts/setup-debian.sh" build
cd "$root"
if [ ! -f build/CMakeCache.txt ]; then
    cmake --preset program >/dev/null
fi
cmake --build build --target gridhost -j "${GRIDHOST_JOBS:-$(nproc)}"
