#!/bin/sh
# Builds and packs the Windows program, then runs it under Wine through the
# driver of tests/windows, which starts gridhost.exe in each scenario folder
# with a console of its own, reads that console's picture, writes its input,
# reads the program's debugger output, answers its message boxes and checks
# its exit status; the examples run from the unpacked package, and
# minesweeper from a one-game package of its own, which the packaged
# gridhost.exe makes (--pack windows) as the program here does, byte for
# byte, and so its web site (--pack web).
#
# Wine runs in a prefix of its own in build-windows/wine (made the first
# time, about 700 MB), without X (the null graphics driver: message boxes
# are windows all the same), without a terminal and without add-on offers.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-windows"
start=$(date +%s)
sh "$root/scripts/package-windows.sh" >/dev/null
sh "$root/scripts/package-windows.sh" "$root/examples/minesweeper" >/dev/null
sh "$root/scripts/build-web.sh" >/dev/null

loader=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || wineserver=/usr/lib/wine/wineserver
WINEPREFIX="$build/wine/prefix"
WINEDLLOVERRIDES="mscoree,mshtml="
WINEDEBUG=-all
export WINEPREFIX WINEDLLOVERRIDES WINEDEBUG
unset DISPLAY WAYLAND_DISPLAY LUA_PATH LUA_CPATH
if [ ! -f "$WINEPREFIX/.gridhost-ready" ]; then
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    "$loader" wineboot --init >"$build/wine/wineboot.log" 2>&1
    "$loader" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >>"$build/wine/wineboot.log" 2>&1
    "$wineserver" -w
    touch "$WINEPREFIX/.gridhost-ready"
fi

# A fresh copy of the scenarios (the driver writes into it) and the package.
run="$build/wine/run"
rm -rf "$run"
mkdir -p "$run/package"
cp -R "$root/tests/windows/scenarios" "$run/scenarios"
# The keys probe, the saving game and the string library's suite, shared
# with the other platforms' tests.
mkdir -p "$run/scenarios/keys" "$run/scenarios/saving"
cp "$root/tests/support/games/keys/FilesToLoad.lua" "$run/scenarios/keys/FilesToLoad.lua"
cp "$root/tests/support/games/saving/FilesToLoad.lua" "$run/scenarios/saving/FilesToLoad.lua"
mkdir -p "$run/scenarios/strings"
cp "$root/tests/script/string_library.lua" "$run/scenarios/strings/FilesToLoad.lua"
# The traveller, and its recordings made on the other platforms.
cp -R "$root/tests/record/traveller" "$run/scenarios/traveller"
cp -R "$root/tests/record/recordings" "$run/recordings"
(cd "$run/package" && python3 -m zipfile -e "$root/dist/gridhost-windows-x86_64.zip" .)
package="$run/package/gridhost-windows-x86_64"

windows_path() {
    printf 'Z:%s' "$1" | tr '/' '\\'
}

# The packaged program shares a game by itself, with Windows' paths, as
# the program here does: the same zip, the same site.
mkdir -p "$run/packed"
"$loader" "$package/gridhost.exe" --pack windows "$(windows_path "$package/examples/minesweeper")" \
    "$(windows_path "$run/packed/minesweeper-windows-x86_64.zip")" >"$run/packed/windows.log" 2>&1 || {
    cat "$run/packed/windows.log" >&2
    exit 1
}
"$loader" "$package/gridhost.exe" --pack web "$(windows_path "$package/examples/life")" \
    "$(windows_path "$run/packed/life-web")" >"$run/packed/web.log" 2>&1 || {
    cat "$run/packed/web.log" >&2
    exit 1
}
"$root/build/gridhost" --pack web --templates "$root/build-web/template" "$package/examples/life" \
    "$run/packed/life-web-here" >/dev/null
cmp "$run/packed/minesweeper-windows-x86_64.zip" "$root/dist/minesweeper-windows-x86_64.zip"
diff -r "$run/packed/life-web" "$run/packed/life-web-here"
echo "wine stage: gridhost.exe packs as the program here does"
mkdir -p "$run/game"
(cd "$run/game" && python3 -m zipfile -e "$run/packed/minesweeper-windows-x86_64.zip" .)
status=0
"$loader" "$build/gridhost_wine_driver.exe" \
    "$(windows_path "$build/gridhost.exe")" "$(windows_path "$run/scenarios")" "$(windows_path "$run")" \
    "$(windows_path "$package/gridhost.exe")" "$(windows_path "$package/examples")" \
    "$(windows_path "$run/game/minesweeper-windows-x86_64/minesweeper/gridhost.exe")" "$@" </dev/null ||
    status=$?
"$wineserver" -k 2>/dev/null || true

# The traveller recorded here plays back the same on POSIX (where the
# normal build has the program), and is kept for the browser stage; with
# GRIDHOST_REMAKE_RECORDINGS=1 it becomes tests/record/recordings/windows.rec.
if [ -f "$run/windows.rec" ]; then
    mkdir -p "$build/recordings"
    cp "$run/windows.rec" "$build/recordings/windows.rec"
    if [ -x "$root/build/gridhost" ]; then
        (cd "$run/scenarios/traveller" && "$root/build/gridhost" --replay "$run/windows.rec" --headless --check \
            --gif "$run/posix.gif" --png "$run/posix.png" --cast "$run/posix.cast" </dev/null) ||
            { echo "wine stage: the recording made under Wine does not replay on POSIX" >&2; status=1; }
        # Its pictures, the same bytes on both.
        for picture in gif png cast; do
            cmp "$run/windows.$picture" "$run/posix.$picture" ||
                { echo "wine stage: the $picture made under Wine differs from the one made here" >&2; status=1; }
        done
    fi
    if [ "${GRIDHOST_REMAKE_RECORDINGS:-0}" = 1 ]; then
        cp "$run/windows.rec" "$root/tests/record/recordings/windows.rec"
    fi
fi
echo "wine stage: $(($(date +%s) - start)) s"
exit $status
