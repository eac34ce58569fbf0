#!/usr/bin/env bash
# The standalone Linux download, read back: one folder zadania-VERSION/ with
# the static, stripped program, its manual page, the user's guide and the
# licence; unpacked far from the build tree, the program answers a dialogue.
# Arguments: the build directory of the release, the source directory, the version.
set -euo pipefail
. "$(dirname "$0")/task_8.sh"
build=$1
source_dir=$2
version=$3
archive=$build/zadania-$version-linux-$(uname -m).tar.gz
[ -f "$archive" ] || { echo "no $archive" >&2; exit 1; }
status=0
fail() {
    echo "$*" >&2
    status=1
}
members=$(tar -tzvf "$archive" | awk '{print $1, $2, $6}')
expected="drwxr-xr-x 0/0 zadania-$version/
-rw-r--r-- 0/0 zadania-$version/LICENSE
-rw-r--r-- 0/0 zadania-$version/README.txt
-rwxr-xr-x 0/0 zadania-$version/zadania
-rw-r--r-- 0/0 zadania-$version/zadania.1"
[ "$members" = "$expected" ] || fail "the archive holds:"$'\n'"$members"
"$(dirname "$0")/check_checksums.sh" "$build" "$(basename "$archive")" || fail "its SHA256SUMS does not verify"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
tar -C "$unpacked" -xzf "$archive"
folder=$unpacked/zadania-$version
program=$folder/zadania
readelf -l "$program" | grep -q 'INTERP' && fail "the program needs a dynamic loader"
readelf -d "$program" 2>/dev/null | grep -q NEEDED && fail "the program needs shared libraries"
sections=$(readelf -S -W "$program")
for section in .symtab .comment; do
    ! grep -q " \\$section " <<< "$sections" || fail "the program keeps $section"
done
answer=$(cd "$unpacked" && setsid "$program" <<< "$task_8_typed")
[ "$answer" = "$task_8_written" ] ||
    fail "the unpacked program answered: $answer"
cmp -s "$folder/LICENSE" "$source_dir/LICENSE" || fail "LICENSE differs from the source's"
grep -q "^\.TH ZADANIA 1 .*\"zadania $version\"" "$folder/zadania.1" || fail "zadania.1 is not the manual page of $version"
python3 "$source_dir/tests/support/check_guide.py" "$folder/README.txt" linux "$version" >/dev/null || status=1
[ $status -eq 0 ] && echo "$(basename "$archive"): static stripped program that answers, manual page, guide, licence"
exit $status
