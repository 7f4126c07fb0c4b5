#!/usr/bin/env bash
# Runs every test (unit, host and editor) under a private X server, building
# what is missing first. Arguments go to cmake's configure step, as for
# build.sh: with -DKORVEL_JUCE_DIR=<JUCE checkout> the suite is built and run
# against that JUCE, in build-juce-<version>/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build-dir.sh
dir=$(korvel_build_dir "$@")

if [ $# -gt 0 ] || [ ! -f "$dir/CMakeCache.txt" ]; then
    scripts/build.sh "$@"
fi
cmake --build "$dir" -j"$(nproc)"

xvfb-run --auto-servernum --server-args="-screen 0 1600x1200x24 -nolisten tcp" \
    ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"
