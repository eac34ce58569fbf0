#!/bin/sh
# Configures and builds the source for one of the install checks, quietly,
# with warnings as errors when the suite has them: the static build of the
# standalone Linux download, or the build for the Debian package. Builds with
# CMAKE_BUILD_PARALLEL_LEVEL jobs where it is set, else one at a time.
# Arguments: the source directory, the build directory, linux|debian, the
# ZADANIA_WERROR setting, and for a cross-build the cross compiler's triple
# (aarch64-linux-gnu, arm-linux-gnueabihf).
set -eu
source_dir=$1
build=$2
kind=$3
werror=$4
triple=${5:-}
case $kind in
    linux) options="-DZADANIA_LINK_STATIC=ON"; target="--target linux_archive" ;;
    debian) options="-DZADANIA_DEBIAN_PACKAGE=ON"; target="" ;;
    *) echo "usage: $0 SOURCE BUILD linux|debian WERROR [TRIPLE]" >&2; exit 2 ;;
esac
if [ -n "$triple" ]; then
    options="$options -DCMAKE_TOOLCHAIN_FILE=$source_dir/cmake/linux-cross.cmake"
    options="$options -DZADANIA_CROSS_TRIPLE=$triple -DCMAKE_BUILD_TYPE=Release"
fi
# shellcheck disable=SC2086  # options and target are words
cmake -S "$source_dir" -B "$build" $options -DZADANIA_WERROR="$werror" -DBUILD_TESTING=OFF >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" ${CMAKE_BUILD_PARALLEL_LEVEL:+--parallel "$CMAKE_BUILD_PARALLEL_LEVEL"} $target >/dev/null
