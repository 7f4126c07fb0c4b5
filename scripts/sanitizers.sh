#!/usr/bin/env bash
# Builds the test suite (unit, host and editor tests, and the plug-in bundle the
# host tests load) with AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer into build-asan/, and runs it under a private X
# server. Any sanitizer report fails the run. Extra arguments go to cmake's
# configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

jobs=${KORVEL_JOBS:-$(nproc)}
scripts/install-deps.sh
source scripts/instrumented-build.sh

configure_instrumented_build build-asan address -DKORVEL_BUILD_TESTS=ON "$@"
cmake --build build-asan -j"$jobs"

# halt_on_error / abort: the first report ends the test with a failure.
# detect_leaks: LeakSanitizer runs at every test process's exit.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=1:strict_init_order=1:detect_stack_use_after_return=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$root/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="suppressions=$root/sanitizers/ubsan.supp:print_stacktrace=1:halt_on_error=1"

xvfb-run --auto-servernum --server-args="-screen 0 1600x1200x24 -nolisten tcp" \
    ctest --test-dir build-asan --output-on-failure -j"$jobs"
