#!/bin/sh
# Installs the Debian packages listed in scripts/debian-packages.txt (or in
# the list given as $1) that are missing; does nothing when all are in
# place. Runs apt as root, or through sudo when not root.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
list=${1:-$here/debian-packages.txt}
missing=""
for package in $(grep -v '^[[:space:]]*#' "$list" | tr -s ' \t' '\n'); do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    as_root=""
else
    as_root="sudo"
fi
echo "setup: installing$missing" >&2
$as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
# shellcheck disable=SC2086
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
