#!/bin/sh
# sh scripts/package-windows.sh [GAME_DIR [OUT]]
# Builds the Windows program and packs it for Windows users:
# - without GAME_DIR, dist/gridhost-windows-x86_64.zip: gridhost.exe, the
#   web program beside it in web/ (so that it packs games for the web
#   too), the examples with their shared files (in the same layout, so
#   that they run as they are), the script author's guide, a short text on
#   running a game, and LICENSE.txt: gridhost's licence and Lua's notice;
# - with GAME_DIR, the zip of that one game that `gridhost --pack windows`
#   makes with the program of build/ (OUT, by default NAME-windows-x86_64.zip
#   in dist/): its files, the same as a web site of it holds, with the
#   program in the game's folder, so that a double-click plays it.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-windows"
if [ $# -gt 2 ]; then
    echo "usage: sh scripts/package-windows.sh [GAME_DIR [OUT]]" >&2
    exit 2
fi
sh "$root/scripts/build-windows.sh" >/dev/null

if [ $# -ge 1 ]; then
    game=$(cd "$1" && pwd -P)
    if [ $# -eq 2 ]; then
        mkdir -p "$(dirname "$2")"
        set -- "$game" "$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
    else
        set -- "$game"
    fi
    sh "$root/scripts/build-program.sh" >/dev/null
    mkdir -p "$root/dist"
    cd "$root/dist"
    exec "$root/build/gridhost" --pack windows --templates "$build/template" "$@"
fi

sh "$root/scripts/build-web.sh" >/dev/null
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
# Text files with Windows line ends, for Notepad.
windows_text() {
    sed 's/$/\r/'
}
name=gridhost-windows-x86_64
mkdir -p "$stage/$name/docs"
cp "$build/template/gridhost.exe" "$stage/$name/gridhost.exe"
cp -R "$root/build-web/template" "$stage/$name/web"
cp -R "$root/examples" "$stage/$name/examples"
cp "$root/docs/script-guide.md" "$stage/$name/docs/script-guide.md"
windows_text <"$root/docs/windows-readme.txt" >"$stage/$name/README.txt"
windows_text <"$build/docs/LICENSE.txt" >"$stage/$name/LICENSE.txt"
# A double-click on play-NAME.cmd starts an example from its own folder.
for example in "$root"/examples/*/FilesToLoad.lua; do
    folder=$(basename "$(dirname "$example")")
    printf '@cd /d "%%~dp0examples\\%s" && "%%~dp0gridhost.exe"\r\n' "$folder" > "$stage/$name/play-$folder.cmd"
done
mkdir -p "$root/dist"
rm -f "$root/dist/$name.zip"
(cd "$stage" && python3 -m zipfile -c "$root/dist/$name.zip" "$name")
echo "$root/dist/$name.zip: $(wc -c < "$root/dist/$name.zip") bytes"
