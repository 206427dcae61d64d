#!/bin/sh
# Builds everything and plays the Game of Life in this terminal.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
sh "$root/scripts/build.sh"
cd "$root/examples/life"
exec "$root/build/gridhost"
