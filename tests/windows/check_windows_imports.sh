#!/usr/bin/env bash
# Fails when the Windows executable imports any DLL that a bare Windows lacks
# (the compiler's own runtime DLLs above all), so it runs when copied alone.
set -euo pipefail
objdump=$1
exe=$2
imports=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
if [ -z "$imports" ]; then
    echo "no import table found in $exe" >&2
    exit 1
fi
status=0
while read -r dll; do
    case "${dll,,}" in
        kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll | ntdll.dll | shell32.dll | ws2_32.dll | bcrypt.dll)
            echo "system DLL: $dll" ;;
        *)
            echo "not part of Windows: $dll" >&2
            status=1 ;;
    esac
done <<< "$imports"
exit $status
