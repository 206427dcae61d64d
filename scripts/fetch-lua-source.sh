#!/bin/sh
# sh scripts/fetch-lua-source.sh CACHE_DIR SOURCE_PACKAGE TARBALL SHA256
# Downloads the pristine Lua tarball TARBALL from Debian's source package
# SOURCE_PACKAGE into CACHE_DIR and checks it against SHA256, without
# touching the machine's apt configuration: the archives are read from the
# machine's own apt sources and used as deb-src through a private source
# list and a private lists directory. cmake/Lua.cmake, which names the
# release and its sha256, runs it.
set -eu

if [ $# -ne 4 ]; then
    echo "usage: sh scripts/fetch-lua-source.sh CACHE_DIR SOURCE_PACKAGE TARBALL SHA256" >&2
    exit 2
fi
cache_dir=$1
source_package=$2
tarball=$3
expected_sha256=$4

mkdir -p "$cache_dir"
if [ -f "$cache_dir/$tarball" ] &&
   echo "$expected_sha256  $cache_dir/$tarball" | sha256sum -c --status; then
    exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/parts" "$work/lists/partial" "$work/cache/archives/partial"

# One-line sources: "deb [options] URI suite components..." becomes deb-src.
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$list" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$list"
done > "$work/parts/from-lists.list"

# deb822 sources: keep each stanza whose Types name deb, as deb-src.
for sources in /etc/apt/sources.list.d/*.sources; do
    [ -f "$sources" ] || continue
    awk '
        function flush() { if (stanza != "" && isdeb) print stanza "\n"; stanza = ""; isdeb = 0 }
        /^[[:space:]]*#/ { next }
        /^[[:space:]]*$/ { flush(); next }
        /^Types:/ { if ($0 ~ /[[:space:]]deb([[:space:]]|$)/) isdeb = 1; stanza = stanza "Types: deb-src\n"; next }
        { stanza = stanza $0 "\n" }
        END { flush() }
    ' "$sources" > "$work/parts/$(basename "$sources")"
done

apt_options="-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts=$work/parts \
 -o Dir::State::Lists=$work/lists -o Dir::Cache=$work/cache -o Debug::NoLocking=1 \
 -o APT::Sandbox::User=root"
# shellcheck disable=SC2086
apt-get -q $apt_options update >"$work/update.log" 2>&1 || { cat "$work/update.log" >&2; exit 1; }
# shellcheck disable=SC2086
(cd "$work" && apt-get -q $apt_options source --download-only "$source_package" >"$work/source.log" 2>&1) ||
    { cat "$work/source.log" >&2; exit 1; }

if ! echo "$expected_sha256  $work/$tarball" | sha256sum -c --status; then
    echo "fetch-lua-source: $tarball does not have the expected sha256" >&2
    exit 1
fi
mv "$work/$tarball" "$cache_dir/$tarball"
