#!/bin/sh
# Installs what is missing, then cross-compiles the Windows program with
# mingw-w64 into build-windows/ (the preset "windows"): gridhost.exe, one
# static program that needs nothing beside it but KERNEL32, USER32 and
# msvcrt, and the driver that runs it under Wine (scripts/test-windows.sh).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-windows"
sh "$root/scripts/setup-debian.sh" build windows
# Our code stays warning-free with this compiler too (GRIDHOST_WERROR, on
# by default; Lua is C, built with its own settings).
cd "$root"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)"

# Only the system's DLLs: a DLL of the toolchain beside it would be missed
# on a machine without mingw-w64.
imports=$(x86_64-w64-mingw32-objdump -p "$build/gridhost.exe" | sed -n 's/^[[:space:]]*DLL Name: //p' |
    tr 'a-z' 'A-Z' | sort | tr '\n' ' ')
if [ "$imports" != "KERNEL32.DLL MSVCRT.DLL USER32.DLL " ]; then
    echo "build-windows: gridhost.exe imports $imports; expected KERNEL32, MSVCRT and USER32 only" >&2
    exit 1
fi

# Lua formats and reads numbers with mingw-w64's C99 functions, not
# msvcrt's (which write "1e+020" and "1.#QNAN" on Windows; Wine's msvcrt
# does not, so the Wine stage cannot tell).
if x86_64-w64-mingw32-nm "$build/liblua51.a" 2>/dev/null | grep -E ' U _*(v?s?n?printf|v?fprintf|strtod)$' >&2; then
    echo "build-windows: Lua calls msvcrt's number formatting; expected mingw-w64's (__USE_MINGW_ANSI_STDIO)" >&2
    exit 1
fi
