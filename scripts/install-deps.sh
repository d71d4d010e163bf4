#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test Duskvorth.
# Only missing packages are installed, so a second run does nothing.
set -euo pipefail

PACKAGES=(
    # toolchain
    build-essential cmake ninja-build pkg-config git lld clang-format
    # window, events, joystick, GL
    libsdl2-dev libx11-dev libgl-dev libegl-dev libgl1-mesa-dri
    # sound
    libopenal-dev libogg-dev libvorbis-dev
    # video
    libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
    # network
    libenet-dev libcurl4-openssl-dev
    # data tools (fonts; deflated pictures)
    libfreetype-dev fonts-dejavu-core zlib1g-dev
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev xvfb xauth xdotool
    # the message box of a window without a desktop (under xvfb) draws with the X core fonts
    xfonts-base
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

# Another package manager (an unattended upgrade, a second apt) may hold the package lock: wait for it,
# at most DUSKVORTH_APT_LOCK_WAIT seconds (default 600), trying again every DUSKVORTH_APT_LOCK_POLL.
LOCK_WAIT="${DUSKVORTH_APT_LOCK_WAIT:-600}"
LOCK_POLL="${DUSKVORTH_APT_LOCK_POLL:-5}"
apt_waiting_for_lock() {
    local log start=$SECONDS told=0
    log="$(mktemp)"
    while true; do
        if "$@" 2>"$log"; then
            cat "$log" >&2
            rm -f "$log"
            return 0
        fi
        if ! grep -qiE "could not get lock|unable to acquire the dpkg frontend lock|unable to lock" "$log"; then
            cat "$log" >&2
            rm -f "$log"
            return 1
        fi
        if [ $((SECONDS - start)) -ge "$LOCK_WAIT" ]; then
            cat "$log" >&2
            echo "Another package manager still holds the package lock after ${LOCK_WAIT} s: giving up." >&2
            rm -f "$log"
            return 1
        fi
        if [ "$told" -eq 0 ]; then
            echo "Another package manager holds the package lock: waiting for it (at most ${LOCK_WAIT} s)..." >&2
            told=1
        fi
        sleep "$LOCK_POLL"
    done
}
apt_waiting_for_lock $SUDO apt-get update -q
apt_waiting_for_lock $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
