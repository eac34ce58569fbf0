#!/usr/bin/env bash
# Builds the next version from this tree, as a new release of it would be:
# the version's last figure up, with a changed first prompt; for the web
# edition also a changed WebAssembly import list (the program calls one more
# function of the page's), so that any mix of its files with this
# version's shows. Prints the version.
# Arguments: the source directory, a folder to build in, and either
# Emscripten's CMake toolchain file (the web edition, whose site form is then
# in build/site) or "debian" (the Debian package, then in build/).
set -euo pipefail
source_dir=$1
work=$2
toolchain=$3
rm -rf "$work"
mkdir -p "$work/source"
"$source_dir/tests/install/copy_sources.sh" "$source_dir" "$work/source"
ln -s "$source_dir/node_modules" "$work/source/node_modules"
cd "$work/source"
version=$(sed -n 's/^project(zadania VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
next=${version%.*}.$((${version##*.} + 1))
sed -i "s/^project(zadania VERSION $version /project(zadania VERSION $next /" CMakeLists.txt
# This version becomes an older release, dated by its commit.
released=$(git -C "$source_dir" log -1 --format=%cs 2>/dev/null || date -u +%F)
sed -i "s/^## $version\$/## $next\n\n- The next version, made by the tests.\n\n## $version ($released)/" CHANGELOG.md
sed -i "s/\"Podaj numer zadania: \\\\n\"/\"Podaj numer zadania ($next): \\\\n\"/" frontend/run.cpp
grep -q "Podaj numer zadania ($next)" frontend/run.cpp || { echo "the first prompt was not changed" >&2; exit 1; }
if [ "$toolchain" = debian ]; then
    env -u CXXFLAGS -u LDFLAGS cmake -S . -B "$work/build" -DZADANIA_DEBIAN_PACKAGE=ON \
        -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$work/build" --parallel >/dev/null
    (cd "$work/build" && umask 022 && cpack -G DEB >/dev/null)
    [ -f "$work/build/zadania_${next}_$(dpkg --print-architecture).deb" ] ||
        { echo "no Debian package was built" >&2; exit 1; }
else
    # One more import: the time, from the page's runtime.
    sed -i 's|^int main() {|#include <emscripten.h>\nint main() {\n    emscripten_get_now();|' frontend/main.cpp
    env -u EM_CACHE -u CXXFLAGS -u LDFLAGS cmake -S . -B "$work/build" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
    env -u EM_CACHE cmake --build "$work/build" --parallel >/dev/null
    [ -f "$work/build/site/index.html" ] || { echo "no site form was built" >&2; exit 1; }
fi
echo "$next"
