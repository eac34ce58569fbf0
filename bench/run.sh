#!/usr/bin/env bash
# Builds the standalone (static) release program, the default (dynamic) one
# and the benchmark, then compares the start-up cost of each with a minimal
# static C program. The static program is held to the targets; the default
# one is measured beside it, the dynamic loader's work being its price.
# Optional argument: runs of each (300).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DZADANIA_BENCH=ON \
    -DZADANIA_LINK_STATIC=ON >/dev/null
cmake --build build-bench --parallel >/dev/null
cmake -S . -B build-bench-default -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench-default --target zadania --parallel >/dev/null
valgrind=$(command -v valgrind)
echo "The standalone program (static):"
build-bench/bench/startup_bench build-bench/zadania build-bench/bench/minimal_dialogue \
    "$valgrind" "${1:-300}"
echo
echo "The default program (dynamic, position-independent):"
build-bench/bench/startup_bench build-bench-default/zadania build-bench/bench/minimal_dialogue \
    "$valgrind" "${1:-300}" report
