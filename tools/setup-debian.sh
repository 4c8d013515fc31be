#!/usr/bin/env bash
# Installs the Debian 12 packages the program and its tests need.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-webengine-dev
  libsqlite3-dev mdbtools-dev mdbtools valgrind
  libgtest-dev xvfb xauth fonts-dejavu-core fonts-liberation
  imagemagick openbox
  clang libclang-rt-14-dev
)

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
else
  sudo=(sudo)
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${packages[@]}"
