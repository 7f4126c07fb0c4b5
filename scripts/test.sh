#!/usr/bin/env bash
# Runs every test (unit, host and editor) under a private X server.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ ! -f build/CMakeCache.txt ]; then
    scripts/build.sh
fi
cmake --build build -j"$(nproc)"

xvfb-run --auto-servernum --server-args="-screen 0 1600x1200x24 -nolisten tcp" \
    ctest --test-dir build --output-on-failure -j"$(nproc)"
