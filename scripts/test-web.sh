#!/bin/sh
# The browser stage: builds the web program, packages the scenario games of
# tests/web/games and the examples as sites, serves them with
# scripts/serve-web.sh and plays them in headless chromium.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
sh "$root/scripts/build-web.sh" >/dev/null
# node's own WebSocket client speaks to chromium (node 20.10 and later).
if ! node --experimental-websocket --no-warnings -e 'process.exit(typeof WebSocket === "function" ? 0 : 1)' 2>/dev/null; then
    echo "test-web: node $(node --version) has no WebSocket client; the browser stage needs node 20.10 or later" >&2
    exit 1
fi
. "$root/scripts/web-sites.sh"
for game in "$root"/tests/web/games/*/ "$root"/examples/*/; do
    [ -f "$game/FilesToLoad.lua" ] || continue
    GRIDHOST_WEB_BUILT=1 sh "$root/scripts/package-web.sh" "$game" "$work/sites/$(basename "$game")" >/dev/null
done
serve_sites "$work/sites"
node --experimental-websocket --no-warnings "$root/tests/web/browser_test.mjs" "$base" "$work/sites"
