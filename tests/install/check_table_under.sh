#!/usr/bin/env bash
# A program made for another processor, run under a launcher (qemu-user):
# the whole dialogue table and the documents' transcripts through pipes,
# byte for byte, and the keys that end the key wait on a pseudo-terminal.
# Arguments: the suite's program_tests and key_wait_tests, then the launcher
# and its arguments, then the program.
set -euo pipefail
[ $# -ge 4 ] || { echo "usage: $0 PROGRAM_TESTS KEY_WAIT_TESTS LAUNCHER... PROGRAM" >&2; exit 2; }
program_tests=$1
key_wait_tests=$2
shift 2
# The suite's harness splits the command at spaces.
export ZADANIA_COMMAND="$*"
status=0
"$program_tests" --gtest_brief=1 --gtest_filter='piped.*:documents.*' || status=1
"$key_wait_tests" --gtest_brief=1 --gtest_filter='key.*' || status=1
exit $status
