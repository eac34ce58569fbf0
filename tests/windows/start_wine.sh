#!/bin/sh
# Makes the build's own Wine prefix and starts the Wine server that the
# Windows tests share. wineboot may return while the new prefix is still
# being filled in by processes of its own, and a run that starts meanwhile
# can hang: this waits until the prefix's server has ended (-w), then starts
# the server kept up for 30 s after its last client (a server that stops
# while the next run connects fails that run at start). What Wine leaves
# running writes into the log, not into CTest's pipes.
# Arguments: wine, wineserver, the log. WINEPREFIX and the rest come from
# the environment.
set -u
wine=$1
wineserver=$2
log=$3
if ! { "$wine" wineboot --init >"$log" 2>&1 && "$wineserver" -w && "$wineserver" -p30 >>"$log" 2>&1; }; then
    cat "$log"
    exit 1
fi
