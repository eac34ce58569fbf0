#!/bin/sh
# Installs the Debian or Ubuntu packages that a list in debian-packages/
# names: run (build and run the program), test (the whole test suite, with
# run's, and then the web page's npm packages from its lockfile),
# cross-arm64 and cross-armhf (the cross-builds of the Debian package for
# that processor; each adds its architecture to dpkg). As root, or through
# sudo.
set -eu
lists=$(dirname "$0")/debian-packages
case ${1:-} in
    run) chosen="run" ;;
    test) chosen="run test" ;;
    cross-arm64 | cross-armhf) chosen=$1 ;;
    *) echo "usage: $0 run|test|cross-arm64|cross-armhf" >&2; exit 2 ;;
esac
packages=""
for list in $chosen; do
    packages="$packages $(grep -v '^#' "$lists/$list.txt")"
done
if [ "$1" = test ] && ! command -v npm >/dev/null; then
    packages="$packages npm"
fi
as_root=""
[ "$(id -u)" -eq 0 ] || as_root=sudo
case $1 in
    cross-*) $as_root dpkg --add-architecture "${1#cross-}" ;;
esac
$as_root apt-get update
# shellcheck disable=SC2086  # one word per package
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $packages
if [ "$1" = test ]; then
    npm ci --prefix "$(dirname "$0")/.." --no-audit --no-fund
fi
