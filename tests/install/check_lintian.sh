#!/usr/bin/env bash
# Makes the Debian package from a build configured with
# -DZADANIA_DEBIAN_PACKAGE=ON and runs lintian on it, pedantic,
# informational and experimental tags included: any tag fails.
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
report=$(lintian --fail-on error,warning,info,pedantic --pedantic --display-info --display-experimental "$out"/*.deb 2>&1) || {
    echo "$report"
    exit 1
}
# lintian also notes that it runs as root; only tags count.
tags=$(grep -E '^[EWIPX]: ' <<< "$report" || true)
[ -z "$tags" ] || { echo "$tags"; exit 1; }
echo "lintian: no tag on $(basename "$out"/*.deb)"
