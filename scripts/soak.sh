#!/bin/sh
# The soak: builds everything, then runs the program on a pseudo-terminal
# under the load of tests/end_to_end/soak (tables dropped and a file loaded
# at every update, ten million cells painted every 30 s) and prints its
# rates, resident size and Lua memory as it goes and at the end. Fails when
# memory grows, the rates fall, or the run does not end in order.
#
#   sh scripts/soak.sh          # ten minutes
#   sh scripts/soak.sh 60       # one minute, as CI runs it
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds="${1:-600}"
sh "$root/scripts/build.sh" >/dev/null
"$root/build/tests/end_to_end/gridhost_soak" "$root/build/gridhost" "$root/tests/end_to_end/soak" "$seconds"
