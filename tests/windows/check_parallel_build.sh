#!/usr/bin/env bash
# A clean Windows build with many jobs at once makes the Installer package
# once, and the winget manifests from it: the manifests' target waits for the
# package's, rather than running its own copy of the package's rule beside
# it (two writers of one file, which once broke CI's build).
# Arguments: the source directory.
set -euo pipefail
source_dir=$1
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
msi="zadania-*-win64.msi"
if ! output=$(cmake -S "$source_dir" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64-x86_64.cmake" \
                  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
                  -DZADANIA_RELEASE_URL=https://downloads.zadania.invalid/releases 2>&1 &&
              cmake --build "$build" --parallel 16 2>&1); then
    echo "$output" >&2
    echo "the clean parallel build failed" >&2
    exit 1
fi
made=$(grep -c "Generating zadania-.*-win64\.msi" <<<"$output" || true)
if [ "$made" != 1 ]; then
    echo "$output" >&2
    echo "the Installer package was made $made times in one build, not once" >&2
    exit 1
fi
# shellcheck disable=SC2086 # the package's name, found by its pattern
ls "$build"/$msi "$build"/zadania-*-winget/zadania.zadania.installer.yaml >/dev/null
echo "a clean parallel build made the Installer package once, and its winget manifest"
