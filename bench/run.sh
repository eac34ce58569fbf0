#!/usr/bin/env bash
# Builds the standalone (static) release program, the default (dynamic) one
# and the benchmark, then compares the start-up cost of the static program
# with the least static process, and of the default program with the least
# dynamic process (a C program that loads libc and libm).
# Arguments: runs of each (300); "report" to print the ratios without
# failing on a time (CI's use: it fails only when the benchmark cannot run).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-300}
mode=${2:-}
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DZADANIA_BENCH=ON \
    -DZADANIA_LINK_STATIC=ON >/dev/null
cmake --build build-bench --parallel >/dev/null
cmake -S . -B build-bench-default -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench-default --target zadania --parallel >/dev/null
valgrind=$(command -v valgrind)
status=0
echo "The standalone program (static) against the least static process:"
build-bench/bench/startup_bench build-bench/zadania build-bench/bench/minimal_dialogue \
    "$valgrind" "$runs" static $mode || status=$?
echo
echo "The default program (dynamic, position-independent) against the least dynamic process:"
build-bench/bench/startup_bench build-bench-default/zadania build-bench/bench/minimal_dialogue_dynamic \
    "$valgrind" "$runs" dynamic $mode || status=$?
exit $status
