#!/bin/sh
# Builds the web program (gridhost.js, gridhost.worker.js, gridhost.wasm) in
# build-web/ with Debian's emscripten. scripts/package-web.sh turns it and a
# game folder into a site. The libraries come from the cache Debian ships
# with emscripten (its configuration freezes it), which holds every one the
# program needs, threaded ones included. GRIDHOST_JOBS caps the parallel jobs.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
sh "$root/scripts/setup-debian.sh"
# emcc's optimizer needs Debian's node modules (acorn) at -O2.
NODE_PATH=/usr/share/nodejs
export NODE_PATH
if [ ! -f "$root/build-web/CMakeCache.txt" ]; then
    emcmake cmake -S "$root" -B "$root/build-web" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$root/build-web" -j "${GRIDHOST_JOBS:-$(nproc)}"
