#!/bin/sh
# Installs what is missing, then configures and builds everything in build/
# (the preset "default").
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
sh "$root/scripts/setup-debian.sh" build tests
cd "$root"
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
