#!/bin/sh
# sh scripts/package-web.sh GAME_DIR OUT_DIR [--zip]
# Makes a static site in OUT_DIR (index.html at its root) that plays the
# game in GAME_DIR in a browser, as `gridhost --pack web` does with the
# installed program: here with the web program of build-web/ (built once
# for every game) and the program of build/, both brought up to date
# first. With --zip, OUT_DIR.zip holds the same site, ready to upload.
set -eu
zip=""
if [ $# -eq 3 ] && [ "$3" = --zip ]; then
    zip=--zip
elif [ $# -ne 2 ]; then
    echo "usage: sh scripts/package-web.sh GAME_DIR OUT_DIR [--zip]" >&2
    exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
sh "$root/scripts/build-web.sh" >/dev/null
sh "$root/scripts/build-program.sh" >/dev/null
exec "$root/build/gridhost" --pack web $zip --templates "$root/build-web/template" "$1" "$2"
