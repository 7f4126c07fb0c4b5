#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing Korvel need.
set -euo pipefail

packages=(
    build-essential cmake ccache pkg-config
    juce-modules-source          # JUCE 7 modules, its CMake package and the VST3 SDK headers
    libgtest-dev libbenchmark-dev
    xvfb xauth openbox fonts-dejavu-core  # editor tests: a real X server, a window manager, the monospaced font
    libxtst-dev                  # view tests: the X server's pointer drags the editor's corner (XTest)
    clang libclang-rt-14-dev llvm  # fuzzing (scripts/fuzz.sh): clang 14, its libFuzzer and sanitizer runtimes, llvm-symbolizer
)

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ "${#missing[@]}" -gt 0 ]; then
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
