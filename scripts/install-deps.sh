#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test Duskvorth.
# Only missing packages are installed, so a second run does nothing.
set -euo pipefail

PACKAGES=(
    # toolchain
    build-essential cmake ninja-build pkg-config git
    # window, events, joystick, GL
    libsdl2-dev libgl-dev libegl-dev libgl1-mesa-dri
    # sound
    libopenal-dev libogg-dev libvorbis-dev
    # video
    libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
    # network
    libenet-dev libcurl4-openssl-dev
    # data tools
    libfreetype-dev fonts-dejavu-core
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev xvfb xauth
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
