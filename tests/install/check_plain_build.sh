#!/usr/bin/env bash
# The plain build, `cmake -S . -B b && cmake --build b`, on a machine with
# nothing but the compiler, make and CMake: a Debian root of this machine's
# release made by mmdebstrap from this machine's package sources (apt, g++,
# make, cmake and what they need), kept in the build folder, with the
# sources copied in; there, with no network, it must configure, say what it
# leaves out, build and answer a dialogue.
# Needs root (chroot); without it the check skips itself, saying so.
# Arguments: the source directory, the folder to keep the root in.
set -euo pipefail
source_dir=$1
keep=$2
if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: making and entering the root needs root"
    exit 77
fi
. /etc/os-release
root_tar=$keep/plain-root-$VERSION_CODENAME.tar
if [ ! -f "$root_tar" ]; then
    mkdir -p "$keep"
    # (mmdebstrap makes a tar from a name ending in .tar)
    mmdebstrap --quiet --variant=apt --include=g++,make,cmake "$VERSION_CODENAME" "$keep/new.tar"
    mv "$keep/new.tar" "$root_tar"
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
present=$(in_root 'for tool in rsvg-convert icotool python3 git node groff; do
    command -v $tool || true; done')
[ -z "$present" ] || fail "the root is not bare: it has $present"

if ! in_root 'cd /src && cmake -S . -B b && cmake --build b' > "$root/build.log" 2>&1; then
    cat "$root/build.log" >&2
    fail "the plain build failed"
fi
grep -q "this build has none" "$root/build.log" || fail "the build did not say that it made no icon's pictures"
answer=$(in_root 'cd /src && b/zadania' <<< $'8\n3 4' || true)
[ "$answer" = $'Podaj numer zadania: \nPodaj a i b: \nPole: 12\nObwod: 14' ] ||
    fail "the program built answered: $answer"
[ $status -eq 0 ] && echo "plain build in a root with g++, make and cmake alone: built, answers task 8"
exit $status
