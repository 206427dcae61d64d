#!/bin/sh
# sh scripts/package-web.sh GAME_DIR OUT_DIR [--zip] [--low-power] [--attract RECORDING]
# Makes a static site in OUT_DIR (index.html at its root) that plays the
# game in GAME_DIR in a browser, as `gridhost --pack web` does with the
# installed program: here with the web program of build-web/ (built once
# for every game) and the program of build/, both brought up to date
# first. With --zip, OUT_DIR.zip holds the same site, ready to upload; with
# --low-power the site's program waits between the game's steps and frames
# instead of keeping a processor busy; with --attract, the site plays
# RECORDING (a run of the game) when it is opened.
set -eu
if [ $# -lt 2 ]; then
    echo "usage: sh scripts/package-web.sh GAME_DIR OUT_DIR [--zip] [--low-power] [--attract RECORDING]" >&2
    exit 2
fi
game_dir=$1
out_dir=$2
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)
sh "$root/scripts/build-web.sh" >/dev/null
sh "$root/scripts/build-program.sh" >/dev/null
exec "$root/build/gridhost" --pack web "$@" --templates "$root/build-web/template" "$game_dir" "$out_dir"
