#!/usr/bin/env bash
# Installs the Debian packages the game, its tools and its tests need.
# Does nothing when all of them are already installed.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build ccache pkg-config git python3
  clang libclang-rt-14-dev
  libsdl2-dev libpng-dev libpixman-1-dev libimgui-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  liblua5.4-dev
  zlib1g-dev
  libfreetype-dev libfontconfig-dev fonts-ipafont-gothic
  xvfb imagemagick xdotool
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
