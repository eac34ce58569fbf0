#!/bin/sh
# A release's SHA256SUMS, beside its files: it names exactly the files
# given, and each file has the checksum it gives (sha256sum -c, which a
# user runs on a download).
# Arguments: the folder, the names of the files it must list.
set -eu
folder=$1
shift
sums=$folder/SHA256SUMS
[ -f "$sums" ] || { echo "no SHA256SUMS in $folder" >&2; exit 1; }
listed=$(sed 's/^[0-9a-f]\{64\}  //' "$sums")
expected=$(printf '%s\n' "$@" | LC_ALL=C sort)
if [ "$listed" != "$expected" ]; then
    printf 'SHA256SUMS in %s lists:\n%s\ninstead of:\n%s\n' "$folder" "$listed" "$expected" >&2
    exit 1
fi
(cd "$folder" && sha256sum --check --strict --quiet SHA256SUMS)
