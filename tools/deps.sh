#!/usr/bin/env bash
# The one list of what the project needs from Debian. Installs only what is missing,
# so a machine that has everything needs no network.
set -euo pipefail
packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-multimedia-dev qt6-serialport-dev qt6-svg-dev
    libgif-dev libffi-dev libasound2-dev
    fontconfig fonts-liberation2
    libgtest-dev libgmock-dev libbenchmark-dev
    clang-format clang-14 libclang-rt-14-dev
    xvfb xauth socat imagemagick poppler-utils
    dpkg-dev fakeroot desktop-file-utils
    python3
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
