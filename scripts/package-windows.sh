#!/bin/sh
# sh scripts/package-windows.sh [GAME_DIR]
# Builds the Windows program and packs it for Windows users, in dist/:
# - without GAME_DIR, gridhost-windows-x86_64.zip: gridhost.exe, the
#   examples with their shared files (in the same layout, so that they run
#   as they are), the script author's guide and a short text on running a
#   game, and LICENSE.txt: gridhost's licence and Lua's notice;
# - with GAME_DIR, NAME-windows-x86_64.zip for that one game: its files as
#   scripts/game-files.py chooses them (and prints), the same as a web site
#   of it holds, with gridhost.exe in the game's folder, so that a
#   double-click plays it (Explorer starts a program in its own folder),
#   a README.txt that says so and LICENSE-gridhost.txt.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-windows"
if [ $# -gt 1 ]; then
    echo "usage: sh scripts/package-windows.sh [GAME_DIR]" >&2
    exit 2
fi
sh "$root/scripts/build-windows.sh" >/dev/null

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
# Text files with Windows line ends, for Notepad.
windows_text() {
    sed 's/$/\r/'
}

if [ $# -eq 1 ]; then
    game=$(cd "$1" && pwd -P)
    name=$(basename "$game")-windows-x86_64
    python3 "$root/scripts/game-files.py" "$game" "$stage/game"
    folder=$(cat "$stage/game/folder")
    mv "$stage/game/files" "$stage/$name"
    x86_64-w64-mingw32-strip -o "$stage/$name/$folder/gridhost.exe" "$build/gridhost.exe"
    if [ "$folder" = . ]; then
        where="this folder"
    else
        where="the folder $(printf '%s' "$folder" | tr / '\\')"
    fi
    readme="$stage/$name/README.txt"
    if [ -e "$readme" ]; then
        readme="$stage/$name/README-gridhost.txt"
    fi
    python3 -c 'import sys; text = open(sys.argv[1]).read()
print(text.replace("@GAME@", sys.argv[2]).replace("@WHERE@", sys.argv[3]), end="")' \
        "$root/docs/windows-game-readme.txt" "$(basename "$game")" "$where" | windows_text >"$readme"
    # Named apart from any licence of the game's own.
    windows_text <"$build/docs/LICENSE.txt" >"$stage/$name/LICENSE-gridhost.txt"
else
    name=gridhost-windows-x86_64
    mkdir -p "$stage/$name/docs"
    x86_64-w64-mingw32-strip -o "$stage/$name/gridhost.exe" "$build/gridhost.exe"
    cp -R "$root/examples" "$stage/$name/examples"
    cp "$root/docs/script-guide.md" "$stage/$name/docs/script-guide.md"
    windows_text <"$root/docs/windows-readme.txt" >"$stage/$name/README.txt"
    windows_text <"$build/docs/LICENSE.txt" >"$stage/$name/LICENSE.txt"
    # A double-click on play-NAME.cmd starts an example from its own folder.
    for example in "$root"/examples/*/FilesToLoad.lua; do
        folder=$(basename "$(dirname "$example")")
        printf '@cd /d "%%~dp0examples\\%s" && "%%~dp0gridhost.exe"\r\n' "$folder" > "$stage/$name/play-$folder.cmd"
    done
fi

mkdir -p "$root/dist"
rm -f "$root/dist/$name.zip"
(cd "$stage" && python3 -m zipfile -c "$root/dist/$name.zip" "$name")
echo "$root/dist/$name.zip: $(wc -c < "$root/dist/$name.zip") bytes"
