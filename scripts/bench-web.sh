#!/bin/sh
# The web program's figures: the size of the Life example's site, and its
# rates, input latency and the time a save takes to be stored in headless
# chromium (bench/web/measure.mjs).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
sh "$root/scripts/setup-debian.sh" build web browser
. "$root/scripts/web-sites.sh"
sh "$root/scripts/build-web.sh" >/dev/null
sh "$root/scripts/build-program.sh" >/dev/null
for game in examples/life bench/web/rates tests/web/games/saves; do
    "$root/build/gridhost" --pack web --templates "$root/build-web/template" "$root/$game" \
        "$work/sites/$(basename "$game")" >/dev/null
done
raw=$(cat "$work"/sites/life/* | wc -c)
gzipped=0
for file in "$work"/sites/life/*; do
    gzipped=$((gzipped + $(gzip -9 -c "$file" | wc -c)))
done
echo "Life site: $raw bytes, $gzipped bytes with each file gzipped (-9)"
serve_sites "$work/sites"
node "$root/bench/web/measure.mjs" "$base"
