#!/bin/sh
# The web program's figures: the size of the Life example's site, and its
# rates and input latency in headless chromium (bench/web/measure.mjs).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
server=""
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM
sh "$root/scripts/package-web.sh" "$root/examples/life" "$work/sites/life" >/dev/null
sh "$root/scripts/package-web.sh" "$root/bench/web/rates" "$work/sites/rates" >/dev/null
raw=$(cat "$work"/sites/life/* | wc -c)
gzipped=0
for file in "$work"/sites/life/*; do
    gzipped=$((gzipped + $(gzip -9 -c "$file" | wc -c)))
done
echo "Life site: $raw bytes, $gzipped bytes with each file gzipped (-9)"
sh "$root/scripts/serve-web.sh" "$work/sites" 0 >"$work/server.log" 2>&1 &
server=$!
for _ in $(seq 50); do
    grep -q '^serve-web: ' "$work/server.log" && break
    sleep 0.1
done
base=$(sed -n 's|^serve-web: \(http://[^/]*\)/$|\1|p' "$work/server.log")
node --experimental-websocket --no-warnings "$root/bench/web/measure.mjs" "$base"
