#!/bin/sh
# sh scripts/setup-debian.sh PURPOSE...
# Installs the Debian packages that the purposes named need and that are
# missing, in one apt run; does nothing when all are in place. Each purpose
# is a list in scripts/packages/: build (the program), tests (the suite and
# the benchmarks), sanitizers, terminals, windows, web, browser, debian (the
# Debian package). Runs apt as root, or through sudo when not root; without
# either, says in one line what to do.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
if [ $# -eq 0 ]; then
    echo "usage: sh scripts/setup-debian.sh PURPOSE... (of: $(cd "$here/packages" && ls *.txt | sed 's/\.txt$//' | tr '\n' ' ' | sed 's/ $//'))" >&2
    exit 2
fi
missing=""
for purpose in "$@"; do
    list="$here/packages/$purpose.txt"
    if [ ! -f "$list" ]; then
        echo "setup: no package list for $purpose ($list)" >&2
        exit 2
    fi
    for package in $(grep -v '^[[:space:]]*#' "$list" | tr -s ' \t' '\n'); do
        case " $missing " in *" $package "*) continue ;; esac
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing="$missing $package"
        fi
    done
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    as_root=""
elif command -v sudo >/dev/null 2>&1; then
    as_root="sudo"
else
    echo "setup: missing Debian packages:$missing; run this as root (or install sudo), or have them installed: apt-get install$missing" >&2
    exit 1
fi
echo "setup: installing$missing" >&2
$as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
# shellcheck disable=SC2086
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
