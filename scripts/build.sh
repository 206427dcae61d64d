#!/bin/sh
# Installs what is missing, then configures and builds everything in build/.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
sh "$root/scripts/setup-debian.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j "$(nproc)"
