#!/bin/sh
# Builds the Windows program and packs what a Windows user needs into
# dist/gridhost-windows-x86_64.zip: gridhost.exe, the examples with their
# shared files (in the same layout, so that they run as they are), the
# script author's guide and a short text on running a game.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="${GRIDHOST_WINDOWS_BUILD_DIR:-$root/build-windows}"
sh "$root/scripts/build-windows.sh" >/dev/null

name=gridhost-windows-x86_64
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/$name/docs"
x86_64-w64-mingw32-strip -o "$stage/$name/gridhost.exe" "$build/gridhost.exe"
cp -R "$root/examples" "$stage/$name/examples"
cp "$root/docs/script-guide.md" "$stage/$name/docs/script-guide.md"
# Text files with Windows line ends, for Notepad.
sed 's/$/\r/' "$root/docs/windows-readme.txt" > "$stage/$name/README.txt"
# A double-click on play-NAME.cmd starts an example from its own folder.
for example in "$root"/examples/*/FilesToLoad.lua; do
    folder=$(basename "$(dirname "$example")")
    printf '@cd /d "%%~dp0examples\\%s" && "%%~dp0gridhost.exe"\r\n' "$folder" > "$stage/$name/play-$folder.cmd"
done

mkdir -p "$root/dist"
rm -f "$root/dist/$name.zip"
(cd "$stage" && python3 -m zipfile -c "$root/dist/$name.zip" "$name")
echo "$root/dist/$name.zip: $(wc -c < "$root/dist/$name.zip") bytes"
