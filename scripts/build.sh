#!/usr/bin/env bash
# Builds Korvel.vst3 (and the tests and benchmarks) into build/, installing the
# packages it needs first, and copies the bundle to ~/.vst3.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build build -j"$(nproc)"
