#!/bin/sh
# sh scripts/package-web.sh GAME_DIR OUT_DIR [--zip] [--low-power]
# Makes a static site in OUT_DIR (index.html at its root) that plays the
# game in GAME_DIR in a browser, as `gridhost --pack web` does with the
# installed program: here with the web program of build-web/ (built once
# for every game) and the program of build/, both brought up to date
# first. With --zip, OUT_DIR.zip holds the same site, ready to upload; with
# --low-power the site's program waits between the game's steps and frames
# instead of keeping a processor busy.
set -eu
usage="usage: sh scripts/package-web.sh GAME_DIR OUT_DIR [--zip] [--low-power]"
if [ $# -lt 2 ]; then
    echo "$usage" >&2
    exit 2
fi
game_dir=$1
out=$2
shift 2
options=""
for option in "$@"; do
    case $option in
    --zip | --low-power) options="$options $option" ;;
    *)
        echo "$usage" >&2
        exit 2
        ;;
    esac
done
root=$(cd "$(dirname "$0")/.." && pwd)
sh "$root/scripts/build-web.sh" >/dev/null
sh "$root/scripts/build-program.sh" >/dev/null
# $options is one or two words of our own, never empty words: unquoted.
# shellcheck disable=SC2086
exec "$root/build/gridhost" --pack web $options --templates "$root/build-web/template" "$game_dir" "$out"
