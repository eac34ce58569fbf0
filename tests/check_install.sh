#!/usr/bin/env bash
# Installs the build under a fresh prefix and checks what lands there: the
# program (which runs), its manual page and the README.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/zadania share/man/man1/zadania.1 share/doc/zadania/README.md; do
    if [ ! -f "$prefix/$file" ]; then
        echo "missing after install: $file" >&2
        exit 1
    fi
done
[ -x "$prefix/bin/zadania" ] || { echo "bin/zadania is not executable" >&2; exit 1; }
answer=$(printf '11\n' | setsid "$prefix/bin/zadania")
if [ "$answer" != $'Podaj numer zadania: \nKoszt przejazdu to 8.58zl' ]; then
    echo "the installed program answered: $answer" >&2
    exit 1
fi
echo "installed: bin/zadania, share/man/man1/zadania.1, share/doc/zadania/README.md"
