#!/bin/sh
# sh scripts/package-web.sh GAME_DIR OUT_DIR
# Makes a static site in OUT_DIR (index.html at its root) that plays the
# game in GAME_DIR in a browser: the web program of build-web/, built once
# for every game, and the game's files in a data package of their own
# (game.data and its loader game-data.js), at the paths its scripts use.
# Serve it with the headers of scripts/serve-web.sh. GRIDHOST_WEB_BUILT=1
# skips bringing the program up to date, for callers that just did.
set -eu
if [ $# -ne 2 ]; then
    echo "usage: sh scripts/package-web.sh GAME_DIR OUT_DIR" >&2
    exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
game_dir=$1
mkdir -p "$2"
out=$(cd "$2" && pwd)

if [ "${GRIDHOST_WEB_BUILT:-}" != 1 ]; then
    sh "$root/scripts/build-web.sh" >/dev/null
fi

list=$(python3 "$root/scripts/web-game-files.py" "$game_dir")
from=$(printf '%s\n' "$list" | sed -n 1p)
start=$(printf '%s\n' "$list" | sed -n 2p)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT INT TERM
printf '%s\n' "$list" | sed -n '3,$p' | while IFS= read -r file; do
    mkdir -p "$stage/game/$(dirname "$file")"
    cp "$from/$file" "$stage/game/$file"
done

# The game lies under /game in the program's file system, its folder being
# the program's start directory.
if ! (cd "$stage" && python3 /usr/share/emscripten/tools/file_packager.py "$out/game.data" \
    --preload game@/game --js-output="$out/game-data.js" >"$stage/packager.log" 2>&1); then
    cat "$stage/packager.log" >&2
    exit 1
fi
python3 - "$start" "$(basename "$(cd "$game_dir" && pwd)")" >"$out/game.js" <<'PY'
import json, posixpath, sys
directory = posixpath.normpath(posixpath.join("/game", sys.argv[1]))
print("// Written by scripts/package-web.sh: where the game lies, what it is called.")
print("window.GridhostGame = " + json.dumps({"directory": directory, "name": sys.argv[2]}) + ";")
PY

for file in gridhost.js gridhost.worker.js gridhost.wasm; do
    cp "$root/build-web/$file" "$out/$file"
done
cp "$root"/platform/web/page/* "$out/"
# The headers the page needs, for static hosts that read them from a file
# (Netlify, Cloudflare Pages); other servers must be told (see the README).
cat >"$out/_headers" <<'HEADERS'
/*
  Cross-Origin-Opener-Policy: same-origin
  Cross-Origin-Embedder-Policy: require-corp
HEADERS
echo "package-web: $out plays $game_dir"
