#!/usr/bin/env bash
# Installs the build under a fresh prefix and checks what lands there: the
# program (which runs), its manual page, the README, the copyright file and
# the changelog, the compressed ones with no name or time in them.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
status=0
for file in bin/zadania share/man/man1/zadania.1.gz share/doc/zadania/README.md \
            share/doc/zadania/copyright share/doc/zadania/changelog.gz; do
    [ -f "$prefix/$file" ] || { echo "missing after install: $file" >&2; status=1; }
done
[ $status -eq 0 ] || exit 1
for file in share/man/man1/zadania.1.gz share/doc/zadania/changelog.gz; do
    # gzip's header: flags (no file name) and modification time all zero.
    header=$(od -An -tx1 -j3 -N5 "$prefix/$file" | tr -d ' \n')
    [ "$header" = 0000000000 ] || { echo "$file holds a name or a time: $header" >&2; status=1; }
done
[ -x "$prefix/bin/zadania" ] || { echo "bin/zadania is not executable" >&2; exit 1; }
answer=$(setsid "$prefix/bin/zadania" <<< '11')
if [ "$answer" != $'Podaj numer zadania: \nKoszt przejazdu to 8.58zl' ]; then
    echo "the installed program answered: $answer" >&2
    exit 1
fi
[ $status -eq 0 ] && echo "installed: bin/zadania, its manual page, README.md, copyright, changelog.gz"
exit $status
