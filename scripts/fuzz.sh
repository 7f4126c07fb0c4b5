#!/usr/bin/env bash
# Fuzzes KorvelProcessor::setStateInformation with libFuzzer (clang, ASan,
# UBSan) in build-fuzz/: first replays every kept regression input and the seed
# corpus, then fuzzes for a bounded time with inputs of up to 32 KB from the
# start (deep nesting needs length), starting from the seeds in
# fuzz/corpus/ (the tree's corpus is not modified; new inputs go to
# build-fuzz/corpus/). A crash, leak, sanitizer report or broken invariant
# fails the run and leaves the input in build-fuzz/artifacts/.
#
#   KORVEL_FUZZ_SECONDS  fuzzing time limit (default 60)
#   KORVEL_FUZZ_RUNS     number of inputs limit (default 200000); whichever comes first
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

jobs=${KORVEL_JOBS:-$(nproc)}
seconds=${KORVEL_FUZZ_SECONDS:-60}
runs=${KORVEL_FUZZ_RUNS:-200000}
scripts/install-deps.sh
source scripts/instrumented-build.sh

CC=clang CXX=clang++ configure_instrumented_build build-fuzz fuzzer -DKORVEL_BUILD_TESTS=OFF "$@"
cmake --build build-fuzz --target KorvelStateFuzzer -j"$jobs"

fuzzer=build-fuzz/fuzz/KorvelStateFuzzer
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$root/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="suppressions=$root/sanitizers/ubsan.supp:print_stacktrace=1:halt_on_error=1"

echo "== Replaying the kept regression inputs and the seed corpus"
shopt -s nullglob
inputs=(fuzz/regressions/* fuzz/corpus/*)
"$fuzzer" "${inputs[@]}"

echo "== Fuzzing for up to ${seconds} s or ${runs} inputs"
mkdir -p build-fuzz/corpus build-fuzz/artifacts
"$fuzzer" build-fuzz/corpus fuzz/corpus \
    -dict=fuzz/state.dict \
    -max_total_time="$seconds" \
    -runs="$runs" \
    -max_len=32768 \
    -len_control=0 \
    -timeout=10 \
    -rss_limit_mb=4096 \
    -print_final_stats=1 \
    -artifact_prefix=build-fuzz/artifacts/
