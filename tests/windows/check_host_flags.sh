#!/usr/bin/env bash
# zadania.exe builds with a Linux builder's flags in the environment (as
# after `eval "$(dpkg-buildflags --export=sh)"`): they are the host's, and
# the toolchain file leaves them out, or mingw's linker would stop at -z.
# Arguments: the source directory.
set -euo pipefail
source_dir=$1
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
export CPPFLAGS="-Wdate-time -D_FORTIFY_SOURCE=2"
export CXXFLAGS="-g -O2 -fstack-protector-strong -Wformat -Werror=format-security -fcf-protection"
export LDFLAGS="-Wl,-z,relro -Wl,-z,now"
if ! output=$(cmake -S "$source_dir" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64-x86_64.cmake" \
                  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF 2>&1 &&
              cmake --build "$build" ${CMAKE_BUILD_PARALLEL_LEVEL:+--parallel "$CMAKE_BUILD_PARALLEL_LEVEL"} 2>&1); then
    echo "$output" >&2
    echo "zadania.exe does not build with a Linux builder's flags in the environment" >&2
    exit 1
fi
[ -f "$build/zadania.exe" ] || { echo "no zadania.exe" >&2; exit 1; }
echo "zadania.exe builds with a Linux builder's flags in the environment"
