#!/bin/sh
# sh scripts/package-web.sh GAME_DIR OUT_DIR [--zip] [--low-power]
# Makes a static site in OUT_DIR (index.html at its root) that plays the
# game in GAME_DIR in a browser: the web program of build-web/, built once
# for every game, with the page's constants that the build writes from the
# program's side (gridhost-constants.js), the page with its service worker,
# and the game's files in a data package of their own (game.data and its
# loader game-data.js), as scripts/game-files.py chooses them (and prints).
# With --zip, OUT_DIR.zip holds the same site, ready to upload. With
# --low-power the site's program waits between the game's steps and frames
# instead of keeping a processor busy (gridhost --low-power).
# GRIDHOST_WEB_BUILT=1 skips bringing the program up to date, for callers
# that just did.
set -eu
usage="usage: sh scripts/package-web.sh GAME_DIR OUT_DIR [--zip] [--low-power]"
if [ $# -lt 2 ]; then
    echo "$usage" >&2
    exit 2
fi
game_dir=$1
out_given=$2
shift 2
zip=0
low_power=false
for option in "$@"; do
    case $option in
    --zip) zip=1 ;;
    --low-power) low_power=true ;;
    *)
        echo "$usage" >&2
        exit 2
        ;;
    esac
done
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$out_given"
out=$(cd "$out_given" && pwd)

if [ "${GRIDHOST_WEB_BUILT:-}" != 1 ]; then
    sh "$root/scripts/build-web.sh" >/dev/null
fi

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT INT TERM
python3 "$root/scripts/game-files.py" "$game_dir" "$stage"
folder=$(cat "$stage/folder")

# The game lies under /game in the program's file system, its folder being
# the program's start directory. The packager runs in the stage so that it
# writes no path of this machine into the loader.
if ! (cd "$stage" && python3 /usr/share/emscripten/tools/file_packager.py game.data \
    --preload files@/game --js-output=game-data.js >packager.log 2>&1); then
    cat "$stage/packager.log" >&2
    exit 1
fi
mv "$stage/game.data" "$stage/game-data.js" "$out/"
python3 - "$folder" "$(basename "$(cd "$game_dir" && pwd -P)")" "$low_power" >"$out/game.js" <<'PY'
import json, posixpath, sys
directory = posixpath.normpath(posixpath.join("/game", sys.argv[1]))
game = {"directory": directory, "name": sys.argv[2]}
if sys.argv[3] == "true":
    game["lowPower"] = True
print("// Written by scripts/package-web.sh: where the game lies, what it is called.")
print("window.GridhostGame = " + json.dumps(game) + ";")
PY

for file in gridhost.js gridhost.worker.js gridhost.wasm gridhost-constants.js; do
    cp "$root/build-web/$file" "$out/$file"
done
cp "$root"/platform/web/page/* "$out/"
# The headers the page needs, for static hosts that read them from a file
# (Netlify, Cloudflare Pages); elsewhere the page's service worker adds them.
cat >"$out/_headers" <<'HEADERS'
/*
  Cross-Origin-Opener-Policy: same-origin
  Cross-Origin-Embedder-Policy: require-corp
HEADERS
echo "package-web: $out plays $game_dir"
if [ $zip = 1 ]; then
    rm -f "$out.zip"
    # What this script wrote, and nothing else OUT_DIR may hold.
    (cd "$out" && python3 -m zipfile -c "$out.zip" _headers game.js game.data game-data.js \
        gridhost.js gridhost.worker.js gridhost.wasm gridhost-constants.js $(cd "$root/platform/web/page" && ls))
    echo "package-web: $out.zip ($(wc -c <"$out.zip") bytes) holds the site, index.html at its top"
fi
