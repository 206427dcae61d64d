#!/bin/sh
# Builds the program and its tests in terminals with ThreadSanitizer (clang,
# Lua included) in build-tsan/ and runs those tests there (the presets
# "thread-sanitizer"): the program's own thread, its signal handlers, the
# key relay thread, standard output's copier and the hang-up watch all meet
# in them. Every
# process writes its reports to build-tsan/reports/, so a race fails the
# stage even in a run whose test did not look at how it ended.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
sh "$root/scripts/setup-debian.sh" build tests sanitizers terminals
cd "$root"
cmake --preset thread-sanitizer >/dev/null
cmake --build --preset thread-sanitizer -j "$(nproc)"
reports="$root/build-tsan/reports"
rm -rf "$reports"
mkdir -p "$reports"
status=0
ctest --preset thread-sanitizer -j "$(nproc)" || status=$?
if [ -n "$(ls "$reports")" ]; then
    echo "test-thread-sanitizer: ThreadSanitizer reported, in $reports:" >&2
    cat "$reports"/* >&2
    exit 1
fi
exit $status
