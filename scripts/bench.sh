#!/usr/bin/env bash
# Builds the benchmarks in Release into build-bench/ and runs them: the usual
# Google Benchmark output, then markdown summaries of the rows that ran:
#  - processBlock against the floor of clearing the buffer, fixed and
#    per-note-on costs, one core's share at 48 kHz, the parameter lookups;
#  - state restore and save of texts of about 1 MB and 4 MB in shapes that
#    reach or pass each limit on a restored state, in µs per KB of text, with
#    whether each was restored and the goals on its cost against the plug-in's
#    own state and against its own cost at the other size; then saving and
#    restoring the fresh state.
# Each repetition of a row runs for at least 0.2 s, one iteration at least; a
# 4 MB state row takes up to a few tenths of a second per iteration, and a full
# run some two minutes. Not a CI gate: timings depend on the machine.
# Arguments go to the benchmark executable, e.g.
#   scripts/bench.sh --benchmark_filter=-StateRoundTrip  # all but the large state rows
#   scripts/bench.sh --benchmark_filter=StateRoundTrip
#   KORVEL_BENCH_REPETITIONS=10 scripts/bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${KORVEL_JOBS:-$(nproc)}
repetitions=${KORVEL_BENCH_REPETITIONS:-5}
scripts/install-deps.sh

cmake -S . -B build-bench \
    -DCMAKE_BUILD_TYPE=Release \
    -DKORVEL_BUILD_TESTS=OFF \
    -DKORVEL_BUILD_BENCHMARKS=ON \
    -DKORVEL_COPY_AFTER_BUILD=OFF
cmake --build build-bench --target KorvelBenchmarks -j"$jobs"

build-bench/benchmarks/KorvelBenchmarks \
    --benchmark_repetitions="$repetitions" \
    --benchmark_report_aggregates_only=true \
    --benchmark_min_time=0.2 \
    "$@"
