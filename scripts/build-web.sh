#!/bin/sh
# Builds the web program (gridhost.js, gridhost.worker.js, gridhost.wasm) in
# build-web/ (the preset "web") with Debian's emscripten, and gathers it
# with the page in build-web/template, which `gridhost --pack web` (and
# scripts/package-web.sh) turns with a game folder into a site. The
# libraries come from the cache Debian ships with emscripten (its
# configuration freezes it), which holds every one the program needs,
# threaded ones included. GRIDHOST_JOBS caps the parallel jobs.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
sh "$root/scripts/setup-debian.sh" build web
# The preset gives emcc Debian's node modules (NODE_PATH): its optimizer
# needs acorn at -O2.
cd "$root"
cmake --preset web >/dev/null
cmake --build --preset web -j "${GRIDHOST_JOBS:-$(nproc)}"
