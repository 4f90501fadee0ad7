#!/usr/bin/env bash
# Installs the Debian packages Cellaris needs to build, test and run.
# Idempotent: only what is missing is installed.
set -euo pipefail

packages=(
  cmake ninja-build g++ make pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-svg-dev
  libsqlite3-dev libqt6sql6-sqlite
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils x11-apps python3 openbox imagemagick
  clang libclang-rt-14-dev
  fonts-dejavu-core fonts-liberation2
  doxygen
  postgresql libpq-dev
  at-spi2-core python3-pyatspi dbus-x11
  openclipart-svg
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
else
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
