#!/bin/sh
# zadania.exe started with no standard input handle (as a service may be):
# no input, so the fallback, status 0, nothing on standard error.
# Usage: check_without_input.sh WINE LAUNCHER ZADANIA_EXE
set -eu
wine=$1 launcher=$2 program=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
# Wine's drive Z: is the root of the Linux file system.
windows_path="Z:$(printf '%s' "$program" | tr / '\\')"
timeout 60 "$wine" "$launcher" "$windows_path" >"$work/out" 2>"$work/err" </dev/null || status=$?
printf 'Podaj numer zadania: \r\nzadanie nie istnieje' >"$work/expected"
if ! cmp -s "$work/out" "$work/expected"; then
    echo "the output is not the fallback; it is:" >&2
    od -c "$work/out" >&2
    exit 1
fi
[ "$status" -eq 0 ] || { echo "status $status, not 0; errors:" >&2; cat "$work/err" >&2; exit 1; }
[ ! -s "$work/err" ] || { echo "standard error is not empty:" >&2; cat "$work/err" >&2; exit 1; }
echo "without a standard input: the fallback, status 0"
