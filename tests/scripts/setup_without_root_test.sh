#!/bin/sh
# scripts/setup-debian.sh run by a user who is not root and has no sudo, as
# the demo is on many a machine: one line says what to do, and the status
# says it failed. Needs root, to become the user nobody.
#   sh setup_without_root_test.sh SOURCE_DIR
set -eu
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir -p "$work/scripts/packages" "$work/bin"
cp "$source_dir/scripts/setup-debian.sh" "$work/scripts/"
echo gridhost-no-such-package >"$work/scripts/packages/build.txt"
# Only what the script runs, so that no sudo is found.
for tool in sh dirname id grep tr sed ls cat dpkg-query; do
    ln -s "$(command -v "$tool")" "$work/bin/$tool"
done
status=0
setpriv --reuid=65534 --regid=65534 --clear-groups env PATH="$work/bin" \
    sh "$work/scripts/setup-debian.sh" build >"$work/out" 2>"$work/err" || status=$?
said=$(cat "$work/err")
failed=0
[ "$status" -eq 1 ] || { echo "FAIL status $status, expected 1"; failed=1; }
[ "$(wc -l <"$work/err")" -eq 1 ] || { echo "FAIL not one line: $said"; failed=1; }
case "$said" in
*"run this as root"*"apt-get install gridhost-no-such-package"*) ;;
*) echo "FAIL the line: $said"; failed=1 ;;
esac
[ ! -s "$work/out" ] || { echo "FAIL standard output: $(cat "$work/out")"; failed=1; }
[ $failed -eq 0 ] && echo "setup without root: passed"
exit $failed
