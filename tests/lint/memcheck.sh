#!/bin/sh
# One dialogue under valgrind's memcheck: the typed line on standard input,
# in a session of its own (setsid takes the terminal away, so the key wait
# cannot block). Any error, or a definite or indirect leak, fails.
# Arguments: valgrind, the program, the typed line.
set -eu
valgrind=$1
program=$2
typed=$3
printf '%s\n' "$typed" | setsid -w "$valgrind" --quiet --error-exitcode=99 --leak-check=full \
    --errors-for-leak-kinds=definite,indirect "$program" >/dev/null
