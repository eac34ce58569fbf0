#!/usr/bin/env bash
# A checkout owned by another user (a rebuilder's, a container's bind mount),
# built by root: the release's time is still its commit's, so the Linux
# tar.gz is the same file as one built from a checkout of root's own; the
# source release, which runs git in the checkout, refuses it and says why.
# Arguments: the source directory, the version. Needs root (skipped, 77,
# otherwise).
set -euo pipefail
source_dir=$1
version=$2
if [ "$(id -u)" -ne 0 ] || ! id nobody >/dev/null 2>&1; then
    echo "skipped: builds from a checkout of another user as root (runs as $(id -un))"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
    echo "$*" >&2
    status=1
}
git clone -q "$source_dir" "$work/theirs"
git clone -q "$source_dir" "$work/mine"
chown -R nobody: "$work/theirs"

# The same release time and the same tar.gz, in folders of different names.
build() {
    local checkout=$1 build=$2
    cmake -S "$checkout" -B "$build" -DZADANIA_LINK_STATIC=ON -DBUILD_TESTING=OFF \
        -DZADANIA_REPRODUCIBLE_PATHS=ON -DZADANIA_WERROR=OFF > "$build.log"
    cmake --build "$build" --target linux_archive ${CMAKE_BUILD_PARALLEL_LEVEL:+--parallel "$CMAKE_BUILD_PARALLEL_LEVEL"} >/dev/null
}
build "$work/theirs" "$work/build-theirs"
build "$work/mine" "$work/build-mine"
grep -q "The release's time: .*, from the last commit" "$work/build-theirs.log" ||
    fail "the release's time of another user's checkout: $(grep "release's time" "$work/build-theirs.log")"
archive=zadania-$version-linux-$(uname -m).tar.gz
cmp -s "$work/build-theirs/$archive" "$work/build-mine/$archive" ||
    fail "$archive built from another user's checkout differs from one built from root's own"

# The source release runs git in the checkout: refused, with the reason.
if output=$("$source_dir/packaging/make_source_release.sh" "$work/theirs" "$work/source.tar.gz" \
                "$version" "$work/build-theirs/packaging/zadania.spec" 2>&1); then
    fail "the source release was made from another user's checkout"
elif [[ $output != *"belongs to another user"* ]]; then
    fail "the source release of another user's checkout says: $output"
fi
[ $status -eq 0 ] && echo "another user's checkout: the release's time of its commit, the same $archive"
exit $status
