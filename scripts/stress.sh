#!/usr/bin/env bash
# Builds the concurrency stress test (tests/stress) with ThreadSanitizer into
# build-tsan/ and runs it under a private X server. Any data race that the
# suppressions in sanitizers/tsan.supp do not cover fails the run. Extra
# arguments go to cmake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${KORVEL_JOBS:-$(nproc)}
scripts/install-deps.sh
source scripts/instrumented-build.sh

configure_instrumented_build build-tsan thread -DKORVEL_BUILD_TESTS=ON "$@"
cmake --build build-tsan --target KorvelStressTests -j"$jobs"

# Only the stress test's directory: the other test executables are not built here.
xvfb-run --auto-servernum --server-args="-screen 0 1600x1200x24 -nolisten tcp" \
    ctest --test-dir build-tsan/tests/stress --output-on-failure
