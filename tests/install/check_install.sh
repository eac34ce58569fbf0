#!/usr/bin/env bash
# Installs the build under a fresh prefix and checks what lands there: the
# program (which runs), its manual page (compressed, with no name or time in
# it), the user's guide, the changelog and the licence, the menu entry, its
# icons and the AppStream metadata; Debian's copyright file and changelog
# belong to the Debian package alone.
set -euo pipefail
build=$1
version=$2
debian_package=$3  # ON: a build for the Debian package, which installs Debian's documents
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
status=0
installed=$(cd "$prefix" && find . -type f | sort)
# The guide; the Debian package's is compressed where it is over 4 KB, as
# Debian's policy has documents.
guide_name=README.txt
guide=$prefix/share/doc/zadania/README.txt
if [ "$debian_package" = ON ]; then
    if [ -e "$guide.gz" ]; then
        guide_name=README.txt.gz
        guide=$prefix/README.txt  # beside the install, after its list was taken
        gzip -dc "$prefix/share/doc/zadania/README.txt.gz" > "$guide"
    fi
    documents="./share/doc/zadania/$guide_name"$'\n./share/doc/zadania/changelog.gz\n./share/doc/zadania/copyright'
else
    documents=$'./share/doc/zadania/CHANGELOG.md\n./share/doc/zadania/LICENSE\n./share/doc/zadania/README.txt'
fi
expected="./bin/zadania
./share/applications/invalid.zadania.zadania.desktop
$documents
./share/icons/hicolor/128x128/apps/zadania.png
./share/icons/hicolor/256x256/apps/zadania.png
./share/icons/hicolor/48x48/apps/zadania.png
./share/icons/hicolor/64x64/apps/zadania.png
./share/icons/hicolor/scalable/apps/zadania.svg
./share/man/man1/zadania.1.gz
./share/metainfo/invalid.zadania.zadania.metainfo.xml"
[ "$installed" = "$expected" ] || { echo "installed:"$'\n'"$installed" >&2; exit 1; }
python3 "$(dirname "$0")/../support/check_guide.py" "$guide" installed \
    "$version" >/dev/null || status=1
# gzip's header: flags (no file name) and modification time all zero.
header=$(od -An -tx1 -j3 -N5 "$prefix/share/man/man1/zadania.1.gz" | tr -d ' \n')
[ "$header" = 0000000000 ] || { echo "zadania.1.gz holds a name or a time: $header" >&2; status=1; }
# The manual page names the guide where this install put it.
gzip -dc "$prefix/share/man/man1/zadania.1.gz" | grep -qxF ".I $prefix/share/doc/zadania/$guide_name" ||
    { echo "the manual page does not name $prefix/share/doc/zadania/$guide_name" >&2; status=1; }
[ -x "$prefix/bin/zadania" ] || { echo "bin/zadania is not executable" >&2; exit 1; }
answer=$(setsid "$prefix/bin/zadania" <<< '11')
if [ "$answer" != $'Podaj numer zadania: \nKoszt przejazdu to 8.58zl' ]; then
    echo "the installed program answered: $answer" >&2
    exit 1
fi
[ $status -eq 0 ] && echo "installed: bin/zadania, its manual page, the documents, the menu entry"
exit $status
