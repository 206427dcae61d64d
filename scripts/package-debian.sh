#!/bin/sh
# Builds the Debian package of gridhost with CPack and leaves it in dist/:
# a release build in build-deb/ with Debian's hardening flags, installed
# under /usr. Checks it with lintian when that is installed.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
sh "$root/scripts/setup-debian.sh"
build="$root/build-deb"
# Debian's own compiler and linker flags, with all of its hardening, read
# by CMake when it first configures the tree.
DEB_BUILD_MAINT_OPTIONS=hardening=+all
export DEB_BUILD_MAINT_OPTIONS
CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CFLAGS CXXFLAGS LDFLAGS
rm -f "$build/CMakeCache.txt"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DGRIDHOST_BUILD_TESTS=OFF -DGRIDHOST_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB >/dev/null)
mkdir -p "$root/dist"
for package in "$build"/packages/*.deb; do
    cp "$package" "$root/dist/"
    deb="$root/dist/$(basename "$package")"
    echo "$deb"
    if command -v lintian >/dev/null 2>&1; then
        lintian --info "$deb" || true
    fi
done
