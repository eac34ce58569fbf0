#!/usr/bin/env bash
# The plain build on a machine with nothing but the compiler, make and
# CMake: a Debian root of this machine's release made by mmdebstrap from
# this machine's package sources (apt, the compiler, make, cmake and what
# they need), kept in the build folder, with the sources copied in; there,
# with no network, it must configure, say what it leaves out and build.
#   linux:   `cmake -S . -B b && cmake --build b` with g++; the program
#            answers a dialogue;
#   windows: the same with mingw-w64's toolchain file, then cpack: the zip
#            alone, without the Installer package's tools or the icon's.
# Needs root (chroot); without it the check skips itself, saying so.
# Arguments: linux|windows, the source directory, the folder to keep the
# roots in.
set -euo pipefail
# shellcheck source=tests/install/task_8.sh
. "$(dirname "$0")/task_8.sh"
kind=$1
source_dir=$2
keep=$3
case $kind in
    linux) compiler=g++ ;;
    windows) compiler=g++-mingw-w64-x86-64-posix ;;
    *) echo "usage: $0 linux|windows SOURCE KEEP" >&2; exit 2 ;;
esac
if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: making and entering the root needs root"
    exit 77
fi
. /etc/os-release
root_tar=$keep/plain-root-$kind-$VERSION_CODENAME.tar
if [ ! -f "$root_tar" ]; then
    mkdir -p "$keep"
    # (mmdebstrap makes a tar from a name ending in .tar; a name of this
    # run's own, so that two runs at once each make theirs whole)
    new=$(mktemp --suffix=.tar "$keep/new-$kind-XXXXXX")
    mmdebstrap --quiet --variant=apt --include="$compiler,make,cmake" "$VERSION_CODENAME" "$new"
    mv "$new" "$root_tar"
fi
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
tar -C "$root" -xf "$root_tar"
mkdir "$root/src"
"$(dirname "$0")/copy_sources.sh" "$source_dir" "$root/src"

status=0
fail() {
    echo "$*" >&2
    status=1
}
in_root() {
    unshare --net --fork chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/root LC_ALL=C.UTF-8 \
        /bin/sh -c "$1"
}
# What the root lacks, so that the build cannot have used it.
present=$(in_root 'for tool in rsvg-convert icotool wixl msibuild faketime python3 git node groff; do
    command -v $tool || true; done')
[ -z "$present" ] || fail "the root is not bare: it has $present"

if [ "$kind" = linux ]; then
    build='cmake -S . -B b && cmake --build b'
else
    build='cmake -S . -B b -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake && cmake --build b && cd b && cpack'
fi
if ! in_root "cd /src && $build" > "$root/build.log" 2>&1; then
    cat "$root/build.log" >&2
    fail "the plain build failed"
fi
grep -q "this build has none" "$root/build.log" || fail "the build did not say that it made no icon's pictures"
if [ "$kind" = linux ]; then
    answer=$(in_root 'cd /src && b/zadania' <<< "$task_8_typed" || true)
    [ "$answer" = "$task_8_written" ] ||
        fail "the program built answered: $answer"
    made="built, answers task 8"
else
    grep -q "this build makes the zip alone" "$root/build.log" ||
        fail "the build did not say that it makes no Installer package"
    made=$(cd "$root/src/b" && ls zadania-*-win64.*)
    [ "$made" = "$(cd "$root/src/b" && ls zadania-*-win64.zip)" ] || fail "the build made: $made"
    [ -s "$root/src/b/zadania.exe" ] || fail "no zadania.exe"
fi
[ $status -eq 0 ] && echo "$kind: plain build in a root with $compiler, make and cmake alone: $made"
exit $status
