#!/usr/bin/env bash
# Makes every download of a release into one folder, with one SHA256SUMS
# that names each: the Debian packages (amd64, arm64, armhf), the standalone
# Linux tar.gz of each processor, the Windows zip and Installer package, the
# web edition's zip and the source release. Each comes from its workflow
# (cmake --workflow --preset ...), in that workflow's own build folder, as
# a release is made by hand. With an OpenPGP key (ZADANIA_OPENPGP_KEY in the
# environment, its fingerprint in gpg's keyring), SHA256SUMS.asc beside it,
# signed at the release's time.
# A release is of a commit: changes not committed are refused.
# Usage: packaging/make_release.sh DIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 DIR" >&2; exit 2; }
source_dir=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
out=$(cd "$1" && pwd)
cd "$source_dir"
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    echo "The tracked files have changes that are not committed: commit them first." >&2
    exit 1
fi
version=$(sed -n 's/^project(zadania VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "CMakeLists.txt names no version" >&2; exit 1; }

# The Debian packages' members take their modes from the umask, as
# dpkg-buildpackage's do.
umask 022
for workflow in deb linux linux-arm64 linux-armhf deb-arm64 deb-armhf windows web; do
    echo "== $workflow"
    # The web build must use Debian's prebuilt Emscripten cache.
    env -u EM_CACHE cmake --workflow --preset "$workflow" >/dev/null
done
packaging/make_source_release.sh "$source_dir" "$out/zadania-$version.tar.gz" "$version" \
    build-linux/packaging/zadania.spec >/dev/null

downloads=(
    "build-deb/zadania_${version}_amd64.deb"
    "build-deb-arm64/zadania_${version}_arm64.deb"
    "build-deb-armhf/zadania_${version}_armhf.deb"
    "build-linux/zadania-$version-linux-x86_64.tar.gz"
    "build-linux-arm64/zadania-$version-linux-aarch64.tar.gz"
    "build-linux-armhf/zadania-$version-linux-armhf.tar.gz"
    "build-windows/zadania-$version-win64.zip"
    "build-windows/zadania-$version-win64.msi"
    "build-web/zadania-$version-web.zip"
)
names=("zadania-$version.tar.gz")
for download in "${downloads[@]}"; do
    cp "$download" "$out/"
    names+=("$(basename "$download")")
done
files=$(printf '%s;' "${names[@]/#/$out/}")
# The release's time, as the builds take it: SOURCE_DATE_EPOCH or the commit's.
epoch=${SOURCE_DATE_EPOCH:-$(git -c safe.directory="$source_dir" log -1 --no-show-signature --format=%ct)}
cmake "-DFILES=${files%;}" "-DOPENPGP_KEY=${ZADANIA_OPENPGP_KEY:-}" -DGPG=gpg "-DEPOCH=$epoch" \
    -P packaging/write_checksums.cmake
(cd "$out" && sha256sum -c --quiet SHA256SUMS)
echo "$out: ${#names[@]} downloads and SHA256SUMS"
