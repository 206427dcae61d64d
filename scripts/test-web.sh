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
# The keys probe and the string library's suite, shared with the other
# platforms' tests.
GRIDHOST_WEB_BUILT=1 sh "$root/scripts/package-web.sh" "$root/tests/support/games/keys" "$work/sites/keys" >/dev/null
mkdir -p "$work/games/strings"
cp "$root/tests/script/string_library.lua" "$work/games/strings/FilesToLoad.lua"
GRIDHOST_WEB_BUILT=1 sh "$root/scripts/package-web.sh" "$work/games/strings" "$work/sites/strings" >/dev/null
serve_sites "$work/sites"
node "$root/tests/web/browser_test.mjs" "$base" "$work/sites"
