#!/usr/bin/env bash
# The licence's place, as each distribution chooses it when configuring
# (ZADANIA_LICENSE_DIR), installed as its packaging installs: the file is
# where that way puts it and nowhere else, and the installed guide names it
# there. Arguments: the source directory, a build directory of the test's
# own, the version.
set -euo pipefail
source_dir=$1
build=$2
version=$3
cmake -S "$source_dir" -B "$build" -DBUILD_TESTING=OFF -U ZADANIA_LICENSE_DIR >/dev/null
cmake --build "$build" --parallel >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# way | ZADANIA_LICENSE_DIR ("-" leaves the default) | prefix | DESTDIR used |
# the licence's file under the prefix ("" for none) | what the guide says of it
while IFS='|' read -r way dir prefix destdir licence says; do
    [ -n "$way" ] || continue
    if [ "$dir" = - ]; then
        cmake -U ZADANIA_LICENSE_DIR "$build" >/dev/null
    else
        cmake -DZADANIA_LICENSE_DIR="$dir" "$build" >/dev/null
    fi
    root=$work/$way
    [ "$prefix" != @ ] || prefix=$root/prefix
    [ "$destdir" = yes ] && destdir=$root || destdir=""
    DESTDIR=$destdir cmake --install "$build" --prefix "$prefix" >/dev/null
    installed=$destdir$prefix
    found=$(cd "$root" && find . -name LICENSE | sort)
    expected=""
    [ -z "$licence" ] || expected=.${installed#"$root"}/$licence
    [ "$found" = "$expected" ] ||
        { echo "$way: the licence is at '${found:-nowhere}', expected '${expected:-nowhere}'" >&2; status=1; }
    says=${says//@prefix@/$prefix}
    guide=$(tr '\n' ' ' < "$installed/share/doc/zadania/README.txt")
    [[ $guide == *"MIT licence: see $says. "* ]] ||
        { echo "$way: the guide does not say 'see $says': ${guide##*MIT licence}" >&2; status=1; }
    python3 "$source_dir/tests/support/check_guide.py" "$installed/share/doc/zadania/README.txt" \
        installed "$version" >/dev/null ||
        { echo "$way: the guide is not the installed program's" >&2; status=1; }
    [ $status -ne 0 ] || echo "$way: ${expected:-no licence file}; the guide says: see $says"
done <<'WAYS'
default (the documentation folder)|-|@|no|share/doc/zadania/LICENSE|the file LICENSE in this folder
Debian (its copyright file instead)||/usr|yes||the licence that your system's package of zadania came with
Fedora, an RPM (share/licenses)|share/licenses/zadania|/usr|yes|share/licenses/zadania/LICENSE|the file @prefix@/share/licenses/zadania/LICENSE
Arch (an absolute folder)|/usr/share/licenses/zadania|/usr|yes|share/licenses/zadania/LICENSE|the file /usr/share/licenses/zadania/LICENSE
WAYS
exit $status
