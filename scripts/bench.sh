#!/usr/bin/env bash
# Builds the benchmarks in Release into build-bench/ and runs them: the usual
# Google Benchmark output, then a markdown summary (processBlock against the
# floor of clearing the buffer, fixed and per-note-on costs, one core's share
# at 48 kHz, state save and restore). Not a CI gate: timings depend on the
# machine. Arguments go to the benchmark executable, e.g.
#   scripts/bench.sh --benchmark_filter=ProcessBlock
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
