#!/bin/sh
# The browser stage: builds the web program, packages the scenario games of
# tests/web/games and the examples as sites, serves them with
# scripts/serve-web.sh and plays them in headless chromium.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
sh "$root/scripts/build-web.sh" >/dev/null
work=$(mktemp -d)
server=""
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM
for game in "$root"/tests/web/games/*/ "$root"/examples/*/; do
    [ -f "$game/FilesToLoad.lua" ] || continue
    sh "$root/scripts/package-web.sh" "$game" "$work/sites/$(basename "$game")" >/dev/null
done
sh "$root/scripts/serve-web.sh" "$work/sites" 0 >"$work/server.log" 2>&1 &
server=$!
for _ in $(seq 50); do
    grep -q '^serve-web: ' "$work/server.log" && break
    sleep 0.1
done
base=$(sed -n 's|^serve-web: \(http://[^/]*\)/$|\1|p' "$work/server.log")
[ -n "$base" ] || { cat "$work/server.log" >&2; exit 1; }
# node's own WebSocket client speaks to chromium (node 20.10 and later).
if ! node --experimental-websocket --no-warnings -e 'process.exit(typeof WebSocket === "function" ? 0 : 1)' 2>/dev/null; then
    echo "test-web: node $(node --version) has no WebSocket client; the browser stage needs node 20.10 or later" >&2
    exit 1
fi
node --experimental-websocket --no-warnings "$root/tests/web/browser_test.mjs" "$base" "$work/sites"
