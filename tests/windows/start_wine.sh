#!/bin/sh
# Makes the build's own Wine prefix and starts the Wine server that the
# Windows tests share. wineboot may return while the new prefix is still
# being filled in by processes of its own, and a run that starts meanwhile
# can hang: this waits until the prefix's server has ended (-w), then starts
# the server that stays up until the tests' cleanup stops it. (A server
# that stops after some idle time fails a run that connects just as it
# stops: on a loaded machine the Windows tests can be that far apart.) What
# Wine leaves running writes into the log, not into CTest's pipes.
# Arguments: wine, wineserver, the log. WINEPREFIX and the rest come from
# the environment.
set -u
wine=$1
wineserver=$2
log=$3
# A server that an interrupted run of the suite left running (its cleanup
# test never ran) would keep -w waiting: it is stopped first.
"$wineserver" -k >/dev/null 2>&1 || true
if ! { "$wine" wineboot --init >"$log" 2>&1 && "$wineserver" -w && "$wineserver" -p >>"$log" 2>&1; }; then
    cat "$log"
    exit 1
fi
