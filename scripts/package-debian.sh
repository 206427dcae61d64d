#!/bin/sh
# Builds the Debian package of gridhost with CPack and leaves it in dist/:
# a release build in build-deb/ (the preset "debian") with Debian's
# hardening flags, installed under /usr, with the web program and
# gridhost.exe that gridhost --pack copies for every game (built in
# build-web/ and build-windows/ first). Checks it with lintian when that is
# installed.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
sh "$root/scripts/setup-debian.sh" build debian web windows
sh "$root/scripts/build-web.sh" >/dev/null
sh "$root/scripts/build-windows.sh" >/dev/null
build="$root/build-deb"
# Debian's own compiler and linker flags, with all of its hardening, as
# dpkg-buildflags says them on this machine: given on every configure, so
# that the tree always has them.
DEB_BUILD_MAINT_OPTIONS=hardening=+all
export DEB_BUILD_MAINT_OPTIONS
cppflags=$(dpkg-buildflags --get CPPFLAGS)
ldflags=$(dpkg-buildflags --get LDFLAGS)
cd "$root"
cmake --preset debian \
    -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CFLAGS) $cppflags" \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $cppflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" \
    -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" \
    -DGRIDHOST_WEB_TEMPLATE="$root/build-web/template" \
    -DGRIDHOST_WINDOWS_TEMPLATE="$root/build-windows/template" >/dev/null
cmake --build --preset debian -j "${GRIDHOST_JOBS:-$(nproc)}"
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB >/dev/null)
mkdir -p "$root/dist"
for package in "$build"/packages/*.deb; do
    for needed in usr/share/gridhost/web/gridhost.wasm usr/share/gridhost/web/index.html \
        usr/share/gridhost/windows/gridhost.exe; do
        if ! dpkg-deb -c "$package" | grep " \./$needed\$" >/dev/null; then
            echo "package-debian: $(basename "$package") lacks /$needed" >&2
            exit 1
        fi
    done
    cp "$package" "$root/dist/"
    deb="$root/dist/$(basename "$package")"
    echo "$deb"
    if command -v lintian >/dev/null 2>&1; then
        lintian --info "$deb" || true
    fi
done
