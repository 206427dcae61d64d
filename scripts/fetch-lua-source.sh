#!/bin/sh
# Downloads the pristine Lua 5.1.5 tarball from Debian's source package
# lua5.1 into the cache directory given as $1, without touching the
# machine's apt configuration: the archives are read from the machine's own
# apt sources and used as deb-src through a private source list and a private
# lists directory.
set -eu

cache_dir=$1
tarball=lua5.1_5.1.5.orig.tar.gz
expected_sha256=2640fc56a795f29d28ef15e13c34a47e223960b0240e8cb0a82d9b0738695333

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
(cd "$work" && apt-get -q $apt_options source --download-only lua5.1 >"$work/source.log" 2>&1) ||
    { cat "$work/source.log" >&2; exit 1; }

if ! echo "$expected_sha256  $work/$tarball" | sha256sum -c --status; then
    echo "fetch-lua-source: $tarball does not have the expected sha256" >&2
    exit 1
fi
mv "$work/$tarball" "$cache_dir/$tarball"
