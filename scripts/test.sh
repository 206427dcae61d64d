#!/bin/sh
# Builds everything and runs the whole test suite: first again with
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), then the
# tests in terminals with ThreadSanitizer (build-tsan/), then over plain
# POSIX headers and the portable fallbacks (build-posix/), then each
# fuzz target for a minute (build-fuzz/), a one-minute soak, the Windows
# program under Wine (build-windows/) and the browser stage (the web program
# of build-web/ in headless chromium), and last the suite of the normal build
# (build/), whose summary ends the output.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
# Everything the stages need, in one apt run; each stage then finds its own
# in place.
sh "$root/scripts/setup-debian.sh" build tests sanitizers terminals windows web browser
# Every terminal and tool is installed now: a case that finds one missing
# fails rather than skipping (tests/support/needed_programs.h).
export GRIDHOST_REQUIRE_PROGRAMS=1
sh "$root/scripts/build.sh"
sh "$root/scripts/test-sanitizers.sh"
sh "$root/scripts/test-thread-sanitizer.sh"
sh "$root/scripts/test-posix.sh"
sh "$root/scripts/fuzz.sh" 60
sh "$root/scripts/soak.sh" 60
sh "$root/scripts/test-windows.sh"
sh "$root/scripts/test-web.sh"
cd "$root"
ctest --preset default -j "$(nproc)"
