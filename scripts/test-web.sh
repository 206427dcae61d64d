#!/bin/sh
# The browser stage: builds the web program, checks what `gridhost --pack`
# packs (tests/pack/package_test.py, here with the real web program too),
# packs the scenario games of tests/web/games and the examples as sites,
# serves them with scripts/serve-web.sh and plays them in headless
# chromium.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
sh "$root/scripts/setup-debian.sh" build web browser
sh "$root/scripts/build-web.sh" >/dev/null
sh "$root/scripts/build-program.sh" >/dev/null
gridhost="$root/build/gridhost"
templates="$root/build-web/template"
# What a package holds, and that the site keeps no path of this machine.
python3 "$root/tests/pack/package_test.py" "$gridhost" --site "$templates"
. "$root/scripts/web-sites.sh"
pack() {
    "$gridhost" --pack web --templates "$templates" "$@" >/dev/null
}
for game in "$root"/tests/web/games/*/ "$root"/examples/*/; do
    [ -f "$game/FilesToLoad.lua" ] || continue
    pack "$game" "$work/sites/$(basename "$game")"
done
# A site packed with --trace shows the traceback as the option does.
pack --trace "$root/tests/web/games/debug_then_error" "$work/sites/debug_then_error_traced"
# The benchmarks' game that counts its calls, with the loop that spins and
# the one that waits (--low-power).
pack "$root/bench/web/rates" "$work/sites/rates"
pack --low-power "$root/bench/web/rates" "$work/sites/rates_low_power"
# The traveller of tests/record, beside the recordings made of it on each
# platform (and, after the Wine stage, the one made there just now); and a
# site of it that plays one of them when opened.
pack "$root/tests/record/traveller" "$work/sites/traveller"
cp "$root"/tests/record/recordings/*.rec "$work/sites/traveller/"
if [ -f "$root/build-windows/recordings/windows.rec" ]; then
    cp "$root/build-windows/recordings/windows.rec" "$work/sites/traveller/windows-fresh.rec"
fi
pack --attract "$root/tests/record/recordings/posix.rec" "$root/tests/record/traveller" "$work/sites/traveller-attract"
# The keys probe and the string library's suite, shared with the other
# platforms' tests.
pack "$root/tests/support/games/keys" "$work/sites/keys"
mkdir -p "$work/games/strings"
cp "$root/tests/script/string_library.lua" "$work/games/strings/FilesToLoad.lua"
pack "$work/games/strings" "$work/sites/strings"
serve_sites "$work/sites"
status=0
node "$root/tests/web/browser_test.mjs" "$base" "$work/sites" || status=$?
# The run the page kept plays back the same on POSIX, and the GIF the page
# made of it is the one made here; with GRIDHOST_REMAKE_RECORDINGS=1 it
# becomes tests/record/recordings/web.rec.
kept="$work/sites/traveller/web-fresh.rec"
if [ -f "$kept" ]; then
    cp -R "$root/tests/record/traveller" "$work/traveller"
    (cd "$work/traveller" && "$gridhost" --replay "$kept" --headless --check </dev/null &&
        "$gridhost" --replay ../sites/traveller/web-running.rec --headless --gif ../web-running.gif </dev/null &&
        cmp ../web-running.gif ../sites/traveller/web-running.gif) ||
        { echo "browser stage: the recording kept in the page does not replay on POSIX as it did there" >&2; status=1; }
    if [ "${GRIDHOST_REMAKE_RECORDINGS:-0}" = 1 ]; then
        cp "$kept" "$root/tests/record/recordings/web.rec"
    fi
fi
exit $status
