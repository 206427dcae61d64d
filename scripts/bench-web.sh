#!/bin/sh
# The web program's figures: the size of the Life example's site, and its
# rates, input latency and the time a save takes to be stored in headless
# chromium (bench/web/measure.mjs).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
sh "$root/scripts/setup-debian.sh" build web browser
. "$root/scripts/web-sites.sh"
sh "$root/scripts/package-web.sh" "$root/examples/life" "$work/sites/life" >/dev/null
GRIDHOST_WEB_BUILT=1 sh "$root/scripts/package-web.sh" "$root/bench/web/rates" "$work/sites/rates" >/dev/null
GRIDHOST_WEB_BUILT=1 sh "$root/scripts/package-web.sh" "$root/tests/web/games/saves" "$work/sites/saves" >/dev/null
raw=$(cat "$work"/sites/life/* | wc -c)
gzipped=0
for file in "$work"/sites/life/*; do
    gzipped=$((gzipped + $(gzip -9 -c "$file" | wc -c)))
done
echo "Life site: $raw bytes, $gzipped bytes with each file gzipped (-9)"
serve_sites "$work/sites"
node "$root/bench/web/measure.mjs" "$base"
