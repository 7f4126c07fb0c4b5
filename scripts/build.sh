#!/usr/bin/env bash
# Builds Korvel.vst3 (and the tests and benchmarks), installing the packages it
# needs first, and copies the bundle to ~/.vst3. Arguments go to cmake's
# configure step; with -DKORVEL_JUCE_DIR=<JUCE checkout> the build goes into
# build-juce-<version>/ instead of build/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build-dir.sh
dir=$(korvel_build_dir "$@")

scripts/install-deps.sh
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build "$dir" -j"$(nproc)"
