#!/usr/bin/env bash
# Makes the source release, zadania-VERSION.tar.gz: the files git tracks
# and, at the top, zadania.spec, the RPM recipe with the version filled in
# (so that rpmbuild -ta builds from the tarball alone), under
# zadania-VERSION/, each with the commit's time,
# owner root and modes 644 or 755, compressed without a name or a time, so
# that one commit gives the same file wherever it is made. A release is of
# a commit: changes not committed are refused, unless "working-tree" is
# given (the tests build what is being worked on; the file then carries
# the time it was made).
# Arguments: the source directory, the file to write, the version, the
# RPM recipe (a build's packaging/zadania.spec), [working-tree].
set -euo pipefail
source_dir=$1
output=$2
version=$3
rpm_recipe=$4
mode=${5:-release}
if ! refusal=$(git -C "$source_dir" rev-parse --show-toplevel 2>&1 >/dev/null); then
    # A checkout of another owner: git does not run its settings (filters,
    # hooks) for this user, and nor does this script.
    if [[ $refusal == *"dubious ownership"* ]]; then
        echo "The checkout $source_dir belongs to another user, and git will not work in it for" \
             "$(id -un): make the source release as its owner, or trust it (git config --global" \
             "--add safe.directory $source_dir)." >&2
    else
        echo "The source release is made from a git checkout of zadania, and $source_dir is none." >&2
    fi
    exit 1
fi
[ "$(basename "$rpm_recipe")" = zadania.spec ] && [ -f "$rpm_recipe" ] ||
    { echo "The RPM recipe is a build's packaging/zadania.spec, and $rpm_recipe is none." >&2; exit 1; }
commit=HEAD
if [ -n "$(git -C "$source_dir" status --porcelain --untracked-files=no)" ]; then
    if [ "$mode" != working-tree ]; then
        echo "The tracked files have changes that are not committed: commit them first." >&2
        exit 1
    fi
    commit=$(git -C "$source_dir" stash create)  # a commit of the working tree, changing nothing
fi
git -C "$source_dir" -c tar.umask=022 archive --format=tar --prefix="zadania-$version/" \
    --add-file="$(cd "$(dirname "$rpm_recipe")" && pwd)/zadania.spec" "$commit" |
    gzip -9n > "$output.partial"
mv "$output.partial" "$output"
echo "$output"
