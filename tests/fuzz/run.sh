#!/usr/bin/env bash
# Builds the fuzz target with clang and fuzzes a whole run for the given
# number of seconds (60 by default), starting from the dialogue table.
# Any finding (crash, sanitizer report, hang) fails with its input saved.
set -euo pipefail
seconds=${1:-60}
cd "$(dirname "$0")/../.."
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
corpus=build-fuzz/corpus
mkdir -p "$corpus" build-fuzz/seeds build-fuzz/findings
build-fuzz/tests/fuzz/make_seed_corpus build-fuzz/seeds
build-fuzz/tests/fuzz/whole_run_fuzzer -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
    -max_len=4096 -print_final_stats=1 -artifact_prefix=build-fuzz/findings/ "$corpus" build-fuzz/seeds
