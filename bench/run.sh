#!/usr/bin/env bash
# Builds the release program and the benchmark, then compares start-up cost
# with a minimal static C program. Optional argument: runs of each (300).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DZADANIA_BENCH=ON >/dev/null
cmake --build build-bench --parallel >/dev/null
build-bench/bench/startup_bench build-bench/zadania build-bench/bench/minimal_dialogue \
    "$(command -v valgrind)" "${1:-300}"
