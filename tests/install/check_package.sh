#!/usr/bin/env bash
# Makes the Debian package from a build configured with
# -DZADANIA_DEBIAN_PACKAGE=ON and reads it back: its fields, the files it
# holds and how, and the program inside, unpacked, answering a dialogue.
# Arguments: the build directory, the version the package must carry; for a
# package of another processor, its Debian architecture, the suite's
# program_tests and key_wait_tests and the command that runs its programs
# (qemu-user with the target's C library), by which the unpacked program
# answers the whole dialogue table and takes its keys.
set -euo pipefail
# shellcheck source=tests/install/task_8.sh
. "$(dirname "$0")/task_8.sh"
build=$1
version=$2
architecture=${3:-$(dpkg --print-architecture)}
table_tests=()
launcher=()
if [ $# -gt 3 ]; then
    table_tests=("$4" "$5")
    launcher=("${@:6}")
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
packages=("$out"/*.deb)
[ ${#packages[@]} -eq 1 ] || { echo "expected one package, found: ${packages[*]}" >&2; exit 1; }
package=${packages[0]}
status=0
fail() {
    echo "$*" >&2
    status=1
}
"$(dirname "$0")/check_checksums.sh" "$out" "$(basename "$package")" || fail "its SHA256SUMS does not verify"

expect_field() {
    local actual
    actual=$(dpkg-deb -f "$package" "$1")
    [ "$actual" = "$2" ] || fail "field $1 is '$actual', expected '$2'"
}
expect_field Package zadania
expect_field Version "$version"
expect_field Section education
expect_field Architecture "$architecture"
# Computed from the libraries the program links, not written by hand.
depends=$(dpkg-deb -f "$package" Depends)
[[ $depends =~ ^libc6\ \(\>=\ [0-9.~+-]+\)$ ]] || fail "Depends is not the C library alone: '$depends'"
[ "$(basename "$package")" = "zadania_${version}_${architecture}.deb" ] ||
    fail "the package is named $(basename "$package")"

# Every line of the long description fits in 80 columns.
description=$(dpkg-deb -f "$package" Description)
while IFS= read -r line; do
    [ ${#line} -le 80 ] || fail "description line longer than 80 columns: $line"
done <<< "$description"

contents=$(dpkg-deb -c "$package")
files=$(awk '$1 !~ /^d/ {print $6}' <<< "$contents" | sort)
# The guide, compressed where it is over 4 KB, as policy has documents.
guide_name=README.txt
grep -q ' \./usr/share/doc/zadania/README\.txt\.gz$' <<< "$contents" && guide_name=README.txt.gz
expected_files="./usr/bin/zadania
./usr/share/applications/invalid.zadania.zadania.desktop
./usr/share/doc/zadania/$guide_name
./usr/share/doc/zadania/changelog.gz
./usr/share/doc/zadania/copyright
./usr/share/icons/hicolor/128x128/apps/zadania.png
./usr/share/icons/hicolor/256x256/apps/zadania.png
./usr/share/icons/hicolor/48x48/apps/zadania.png
./usr/share/icons/hicolor/64x64/apps/zadania.png
./usr/share/icons/hicolor/scalable/apps/zadania.svg
./usr/share/man/man1/zadania.1.gz
./usr/share/metainfo/invalid.zadania.zadania.metainfo.xml"
[ "$files" = "$expected_files" ] || fail "the package holds:"$'\n'"$files"
uncompressed=$(grep -E ' ./usr/share/(man/man1/zadania\.1|doc/zadania/changelog)$' <<< "$contents" || true)
[ -z "$uncompressed" ] || fail "uncompressed in the package: $uncompressed"

unpacked=$out/unpacked
dpkg-deb -x "$package" "$unpacked"
program=$unpacked/usr/bin/zadania
sections=$(readelf -S -W "$program")
! grep -q ' \.symtab ' <<< "$sections" || fail "usr/bin/zadania is not stripped"
for section in .comment .note; do
    ! grep -q " \\$section " <<< "$sections" || fail "usr/bin/zadania keeps its $section section"
done
dynamic=$(readelf -d "$program")
grep -q 'Shared library: \[libc\.so\.6\]' <<< "$dynamic" || fail "usr/bin/zadania does not link the C library dynamically"
answer=$(setsid "${launcher[@]}" "$program" <<< "$task_8_typed")
[ "$answer" = "$task_8_written" ] ||
    fail "the packaged program answered: $answer"
if [ ${#table_tests[@]} -gt 0 ]; then
    "$(dirname "$0")/check_table_under.sh" "${table_tests[@]}" "${launcher[@]}" "$program" ||
        fail "the packaged program does not answer the dialogue table, or its key wait fails"
fi

# The manual page carries the version; the changelog's first entry is this
# version's, made from CHANGELOG.md; the copyright file is in the
# machine-readable format.
manual=$(gzip -dc "$unpacked/usr/share/man/man1/zadania.1.gz")
[[ $(head -n 1 <<< "$manual") == *"\"zadania $version\""* ]] || fail "the manual page's footer lacks the version"
grep -qxF ".I /usr/share/doc/zadania/$guide_name" <<< "$manual" ||
    fail "the manual page does not name the installed guide, $guide_name"
changelog=$(gzip -dc "$unpacked/usr/share/doc/zadania/changelog.gz")
[[ $(head -n 1 <<< "$changelog") == "zadania ($version) "* ]] || fail "the changelog does not start with $version"
first_change=$(sed -n 's/^- //p' "$(dirname "$0")/../../CHANGELOG.md" | head -n 1)
grep -qF "  * $first_change" <<< "$changelog" || fail "the changelog does not hold CHANGELOG.md's first change"
copyright=$unpacked/usr/share/doc/zadania/copyright
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' "$copyright" ||
    fail "the copyright file is not in the machine-readable format"
grep -q '^License: Expat$' "$copyright" || fail "the copyright file does not name the MIT (Expat) licence"
# The guide for the person who runs the installed program; policy compresses
# documents over 4 KB, and only those.
guide=$out/README.txt
if [ "$guide_name" = README.txt.gz ]; then
    gzip -dc "$unpacked/usr/share/doc/zadania/README.txt.gz" > "$guide"
    [ "$(stat -c %s "$guide")" -gt 4096 ] || fail "README.txt is compressed, though not over 4 KB"
else
    cp "$unpacked/usr/share/doc/zadania/README.txt" "$guide"
    [ "$(stat -c %s "$guide")" -le 4096 ] || fail "README.txt is over 4 KB and not compressed"
fi
python3 "$(dirname "$0")/../support/check_guide.py" "$guide" installed "$version" >/dev/null || status=1

[ $status -eq 0 ] && echo "$(basename "$package"): fields, files, stripped dynamic program that answers"
exit $status
