#!/bin/sh
# Configures and builds the source for one of the install checks, quietly,
# with warnings as errors when the suite has them: the static build of the
# standalone Linux download, or the build for the Debian package. Builds with
# CMAKE_BUILD_PARALLEL_LEVEL jobs where it is set, else one at a time.
# Arguments: the source directory, the build directory, linux|debian, the
# ZADANIA_WERROR setting.
set -eu
source_dir=$1
build=$2
kind=$3
werror=$4
case $kind in
    linux) options="-DZADANIA_LINK_STATIC=ON"; target="--target linux_archive" ;;
    debian) options="-DZADANIA_DEBIAN_PACKAGE=ON"; target="" ;;
    *) echo "usage: $0 SOURCE BUILD linux|debian WERROR" >&2; exit 2 ;;
esac
# shellcheck disable=SC2086  # options and target are words
cmake -S "$source_dir" -B "$build" $options -DZADANIA_WERROR="$werror" -DBUILD_TESTING=OFF >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" ${CMAKE_BUILD_PARALLEL_LEVEL:+--parallel "$CMAKE_BUILD_PARALLEL_LEVEL"} $target >/dev/null
