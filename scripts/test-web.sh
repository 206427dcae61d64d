#!/bin/sh
# The browser stage: builds the web program, checks what the packager
# packs (tests/web/package_test.py), packages the scenario games of
# tests/web/games and the examples as sites, serves them with
# scripts/serve-web.sh and plays them in headless chromium.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
sh "$root/scripts/setup-debian.sh" build web browser
sh "$root/scripts/build-web.sh" >/dev/null
# What a package holds, and that the site keeps no path of this machine.
python3 "$root/tests/web/package_test.py" "$root" --site
. "$root/scripts/web-sites.sh"
for game in "$root"/tests/web/games/*/ "$root"/examples/*/; do
    [ -f "$game/FilesToLoad.lua" ] || continue
    GRIDHOST_WEB_BUILT=1 sh "$root/scripts/package-web.sh" "$game" "$work/sites/$(basename "$game")" >/dev/null
done
# The traveller of tests/record, beside the recordings made of it on each
# platform (and, after the Wine stage, the one made there just now).
GRIDHOST_WEB_BUILT=1 sh "$root/scripts/package-web.sh" "$root/tests/record/traveller" "$work/sites/traveller" >/dev/null
cp "$root"/tests/record/recordings/*.rec "$work/sites/traveller/"
GRIDHOST_WEB_BUILT=1 sh "$root/scripts/package-web.sh" "$root/tests/record/traveller" "$work/sites/traveller-attract" \
    --attract "$root/tests/record/recordings/posix.rec" >/dev/null
if [ -f "$root/build-windows/recordings/windows.rec" ]; then
    cp "$root/build-windows/recordings/windows.rec" "$work/sites/traveller/windows-fresh.rec"
fi
# The string library's suite, shared with the other platforms' tests.
mkdir -p "$work/games/strings"
cp "$root/tests/script/string_library.lua" "$work/games/strings/FilesToLoad.lua"
GRIDHOST_WEB_BUILT=1 sh "$root/scripts/package-web.sh" "$work/games/strings" "$work/sites/strings" >/dev/null
serve_sites "$work/sites"
status=0
node "$root/tests/web/browser_test.mjs" "$base" "$work/sites" || status=$?
# The run the page kept plays back the same on POSIX, where the normal
# build has the program; with GRIDHOST_REMAKE_RECORDINGS=1 it becomes
# tests/record/recordings/web.rec.
kept="$work/sites/traveller/web-fresh.rec"
if [ -f "$kept" ] && [ -x "$root/build/gridhost" ]; then
    cp -R "$root/tests/record/traveller" "$work/traveller"
    (cd "$work/traveller" && "$root/build/gridhost" --replay "$kept" --headless --check </dev/null) ||
        { echo "browser stage: the recording kept in the page does not replay on POSIX" >&2; status=1; }
fi
if [ -f "$kept" ] && [ "${GRIDHOST_REMAKE_RECORDINGS:-0}" = 1 ]; then
    cp "$kept" "$root/tests/record/recordings/web.rec"
fi
exit $status
