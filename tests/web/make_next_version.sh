#!/usr/bin/env bash
# Builds the web edition's next version from this tree, as a new release of
# it would be: the version's last figure up, with a changed first prompt and
# a changed WebAssembly import list (the program calls one more function of
# the page's), so that any mix of its files with this version's shows.
# Prints the version. Arguments: the source directory, a folder to build in,
# Emscripten's CMake toolchain file.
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
sed -i "0,/^## /s//## $next\n\n- The next version, made by the tests.\n\n## /" CHANGELOG.md
sed -i "s/\"Podaj numer zadania: \\\\n\"/\"Podaj numer zadania ($next): \\\\n\"/" frontend/run.cpp
grep -q "Podaj numer zadania ($next)" frontend/run.cpp || { echo "the first prompt was not changed" >&2; exit 1; }
# One more import: the time, from the page's runtime.
sed -i 's|^int main() {|#include <emscripten.h>\nint main() {\n    emscripten_get_now();|' frontend/main.cpp
env -u EM_CACHE -u CXXFLAGS -u LDFLAGS cmake -S . -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
env -u EM_CACHE cmake --build "$work/build" --parallel >/dev/null
[ -f "$work/build/site/index.html" ] || { echo "no site form was built" >&2; exit 1; }
echo "$next"
