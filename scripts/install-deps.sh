#!/usr/bin/env bash
# Installs what Quillon needs to build, run and test on Debian 12, and skips
# what is already there. Uses sudo when not run as root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  xvfb xauth x11-apps x11-utils imagemagick fonts-dejavu-core fonts-noto-mono
  openbox at-spi2-core python3-pyatspi dbus-x11
  dpkg-dev debhelper devscripts lintian desktop-file-utils appstream libglib2.0-bin
  xdg-utils
  e2fsprogs xfsprogs btrfs-progs util-linux
  coreutils findutils
  poppler-utils
  bash-completion zsh
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! $sudo apt-get install -y --no-install-recommends "${missing[@]}"; then
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
