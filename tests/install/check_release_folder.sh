#!/usr/bin/env bash
# The folder packaging/make_release.sh made, as a parent or a school's IT
# downloads it: every kind of download is there, SHA256SUMS names each and
# verifies, and the README's checks fail where a file is missing or renamed
# (as a browser names a second download "... (1).msi").
# Arguments: the folder, the version.
set -euo pipefail
folder=$1
version=$2
status=0
fail() {
    echo "$*" >&2
    status=1
}
expected="SHA256SUMS
zadania-$version-linux-aarch64.tar.gz
zadania-$version-linux-armhf.tar.gz
zadania-$version-linux-x86_64.tar.gz
zadania-$version-web.zip
zadania-$version-win64.msi
zadania-$version-win64.zip
zadania-$version.tar.gz
zadania_${version}_amd64.deb
zadania_${version}_arm64.deb
zadania_${version}_armhf.deb"
present=$(cd "$folder" && for name in *; do [ "$name" = SHA256SUMS.asc ] || echo "$name"; done | LC_ALL=C sort)
[ "$present" = "$expected" ] || fail "the release folder holds:"$'\n'"$present"
listed=$(awk '{print $2}' "$folder/SHA256SUMS" | LC_ALL=C sort)
[ "$listed" = "$(grep -v '^SHA256SUMS$' <<< "$expected")" ] || fail "SHA256SUMS names:"$'\n'"$listed"

# The README's checks: the whole folder, and one file by its own line.
(cd "$folder" && sha256sum -c SHA256SUMS >/dev/null) || fail "sha256sum -c SHA256SUMS fails"
msi=zadania-$version-win64.msi
(cd "$folder" && grep " $msi\$" SHA256SUMS | sha256sum -c >/dev/null) || fail "the MSI's own line fails"
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
cp "$folder/SHA256SUMS" "$folder/$msi" "$copy/"
mv "$copy/$msi" "$copy/zadania-$version-win64 (1).msi"
if (cd "$copy" && grep " $msi\$" SHA256SUMS | sha256sum -c >/dev/null 2>&1); then
    fail "the MSI's own line passes for a renamed MSI"
fi
if (cd "$copy" && sha256sum -c SHA256SUMS >/dev/null 2>&1); then
    fail "sha256sum -c SHA256SUMS passes with the downloads missing and the MSI renamed"
fi
[ $status -eq 0 ] && echo "$folder: $(wc -l < "$folder/SHA256SUMS") downloads, SHA256SUMS verifies; a renamed MSI fails"
exit $status
