#!/usr/bin/env bash
# Copies the project's tracked sources into a directory: `git ls-files`
# where there is a repository, else the tree without its build directories
# (any holding a CMakeCache.txt, such as build/ or dh's obj-*/) and without
# debian/. A build directory in the tree may be written to meanwhile.
# Arguments: the source directory, the directory to copy into.
set -euo pipefail
source_dir=$1
into=$2
if git -C "$source_dir" rev-parse --show-toplevel >/dev/null 2>&1; then
    git -C "$source_dir" ls-files -z | tar -C "$source_dir" --null -T - -cf - | tar -C "$into" -xf -
else
    exclude=(--exclude=./.git --exclude=./debian)
    while IFS= read -r -d '' cache; do
        exclude+=(--exclude="./$(dirname "${cache#"$source_dir"/}")")
    done < <(find "$source_dir" -name CMakeCache.txt -print0)
    tar -C "$source_dir" "${exclude[@]}" -cf - . | tar -C "$into" -xf -
fi
