#!/usr/bin/env bash
# Shows why a package build failed, from its log: each failed test of the
# suite it ran, with the test's own output (ctest --output-on-failure
# prints it after the test's line), and the list of those that failed; or,
# where no test failed (the build itself did), the log's last 60 lines.
# Arguments: the log.
set -euo pipefail
log=$1
failed=$(awk '
    /\*\*\*(Failed|Timeout|Exception|Not Run)/ { showing = 1; print; next }
    /^ *Start +[0-9]+: |^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / { showing = 0 }
    /^[0-9]+% tests passed/ { showing = 0 }
    /^The following tests FAILED:/ { listing = 1 }
    showing || listing { print }
    listing && /^$/ { listing = 0 }
' "$log")
if [ -n "$failed" ]; then
    echo "$failed"
else
    tail -n 60 "$log"
fi
