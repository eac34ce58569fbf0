#!/usr/bin/env bash
# Builds the Debian package with cpack and reads it back with dpkg-deb: its
# metadata and the files it holds.
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
package=$(ls "$out"/*.deb)
status=0
expect_field() {
    local actual
    actual=$(dpkg-deb -f "$package" "$1")
    if [ "$actual" != "$2" ]; then
        echo "field $1 is '$actual', expected '$2'" >&2
        status=1
    fi
}
expect_field Package zadania
expect_field Version 1.0.0
expect_field Section education
expect_field Maintainer "zadania developers <developers@zadania.invalid>"
if ! dpkg-deb -f "$package" Description | grep -q "school exercises"; then
    echo "the description does not say what the package is" >&2
    status=1
fi
contents=$(dpkg-deb -c "$package")
for file in ./usr/bin/zadania ./usr/share/man/man1/zadania.1 ./usr/share/doc/zadania/README.md; do
    if ! grep -q " $file\$" <<< "$contents"; then
        echo "the package lacks $file" >&2
        status=1
    fi
done
[ $status -eq 0 ] && echo "package $(basename "$package") holds usr/bin/zadania and its manual page"
exit $status
