#!/usr/bin/env bash
# The release address setting: given, the AppStream metadata's homepage
# (still valid, pedantically) and the Debian package's Homepage are it;
# not given (the build under test), neither is there; an address that is
# not https://, ends in / or holds a character that XML, a shell or YAML
# would read otherwise is refused when configuring.
# Arguments: the source directory, the build directory under test, a
# folder for the build with the address, appstreamcli.
set -euo pipefail
source_dir=$1
build=$2
work=$3
appstreamcli=$4
url=https://downloads.zadania.invalid/releases
metainfo=invalid.zadania.zadania.metainfo.xml
status=0
fail() {
    echo "$*" >&2
    status=1
}
! grep -q '<url' "$build/$metainfo" || fail "without the setting the metadata names an address"

cmake -S "$source_dir" -B "$work" -DZADANIA_RELEASE_URL="$url" -DZADANIA_DEBIAN_PACKAGE=ON \
    -DBUILD_TESTING=OFF >/dev/null
cmake --build "$work" >/dev/null
grep -q "^  <url type=\"homepage\">$url</url>\$" "$work/$metainfo" ||
    fail "the metadata's homepage is not $url: $(grep '<url' "$work/$metainfo" || echo none)"
"$appstreamcli" validate --no-net --pedantic "$work/$metainfo" >/dev/null ||
    fail "appstreamcli: $("$appstreamcli" validate --no-net --pedantic "$work/$metainfo")"
packages=$(mktemp -d)
trap 'rm -rf "$packages" "$work-refused"' EXIT
(cd "$work" && cpack -G DEB -B "$packages" >/dev/null)
homepage=$(dpkg-deb -f "$packages"/*.deb Homepage)
[ "$homepage" = "$url" ] || fail "the package's Homepage is '$homepage'"

# Not https, a final /, and what XML, a shell or YAML would read otherwise.
for refused in http://downloads.zadania.invalid "$url/" "$url?a=1&b=2" "$url/o'neil" \
               "$url/\"x\"" "$url/<x>" "$url/two words" "$url/#x"; do
    if cmake -S "$source_dir" -B "$work-refused" -DZADANIA_RELEASE_URL="$refused" >/dev/null 2>&1; then
        fail "the address $refused was taken"
    fi
    rm -rf "$work-refused"
done
[ $status -eq 0 ] && echo "release address: the metadata's homepage, the package's Homepage; none without it"
exit $status
