#!/usr/bin/env bash
# The standalone Linux download, read back: one folder zadania-VERSION/ with
# the static, stripped program, its manual page, the user's guide and the
# licence; unpacked far from the build tree, the program answers a dialogue.
# Arguments: the build directory of the release, the source directory, the
# version; for a download of another processor, the processor its name
# carries (aarch64, armhf), the machine readelf must name (AArch64, ARM),
# the suite's program_tests and key_wait_tests and the command that runs
# its programs (qemu-user), by which the unpacked program answers the whole
# dialogue table and takes its keys.
set -euo pipefail
# shellcheck source=tests/install/task_8.sh
. "$(dirname "$0")/task_8.sh"
build=$1
source_dir=$2
version=$3
processor=${4:-$(uname -m)}
machine=${5:-}
table_tests=()
launcher=()
if [ $# -gt 5 ]; then
    table_tests=("$6" "$7")
    launcher=("${@:8}")
fi
archive=$build/zadania-$version-linux-$processor.tar.gz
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
if [ -n "$machine" ]; then
    header=$(readelf -h "$program")
    grep -qE "^ *Machine: +$machine\$" <<< "$header" || fail "the program is not for $machine:"$'\n'"$header"
    # 32-bit ARM: the hard-float ABI of Debian's armhf and Raspberry Pi OS.
    if [ "$machine" = ARM ]; then
        grep -q 'hard-float ABI' <<< "$header" || fail "the ARM program is not of the hard-float ABI"
    fi
fi
answer=$(cd "$unpacked" && setsid "${launcher[@]}" "$program" <<< "$task_8_typed")
[ "$answer" = "$task_8_written" ] ||
    fail "the unpacked program answered: $answer"
if [ ${#table_tests[@]} -gt 0 ]; then
    "$(dirname "$0")/check_table_under.sh" "${table_tests[@]}" "${launcher[@]}" "$program" ||
        fail "the unpacked program does not answer the dialogue table, or its key wait fails"
fi
cmp -s "$folder/LICENSE" "$source_dir/LICENSE" || fail "LICENSE differs from the source's"
grep -q "^\.TH ZADANIA 1 .*\"zadania $version\"" "$folder/zadania.1" || fail "zadania.1 is not the manual page of $version"
python3 "$source_dir/tests/support/check_guide.py" "$folder/README.txt" linux "$version" "$processor" >/dev/null ||
    status=1
[ $status -eq 0 ] && echo "$(basename "$archive"): static stripped program that answers, manual page, guide, licence"
exit $status
