#!/bin/sh
# The web program's figures: the size of the Life example's site, and in
# headless chromium its rates, input latency, processor time (shown and
# hidden), main-thread time and first picture, each beside its reference,
# and the time a save takes to be stored (bench/web/measure.mjs).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
sh "$root/scripts/setup-debian.sh" build web browser
. "$root/scripts/web-sites.sh"
sh "$root/scripts/build-web.sh" >/dev/null
sh "$root/scripts/build-program.sh" >/dev/null
pack() {
    "$root/build/gridhost" --pack web --templates "$root/build-web/template" "$@" >/dev/null
}
for game in examples/life bench/web/rates tests/web/games/saves; do
    pack "$root/$game" "$work/sites/$(basename "$game")"
done
# The loop that waits, beside the one that spins.
for game in examples/life bench/web/rates; do
    pack --low-power "$root/$game" "$work/sites/$(basename "$game")_low_power"
done
# The references: a static page, and one that only asks for every refresh.
cp -R "$root/bench/web/static" "$root/bench/web/refresh_only" "$work/sites/"
raw=$(cat "$work"/sites/life/* | wc -c)
gzipped=0
for file in "$work"/sites/life/*; do
    gzipped=$((gzipped + $(gzip -9 -c "$file" | wc -c)))
done
echo "Life site: $raw bytes, $gzipped bytes with each file gzipped (-9)"
serve_sites "$work/sites"
node "$root/bench/web/measure.mjs" "$base"
