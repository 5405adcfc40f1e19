#!/usr/bin/env bash
# Installs what Tavrel needs to build, run and test on Debian 12 (as root or via sudo).
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-image-formats-plugins qt6-qpa-plugins qt6-translations-l10n
  libgl1-mesa-dev
  zlib1g-dev libjpeg-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation fonts-dejavu-core fonts-wqy-zenhei
  # The faces a Debian desktop adds that change which font draws a text
  # (its desktop tasks and their Persian task bring these), so that the
  # tests see what users see; scripts/test.sh also runs the suite with the
  # three above alone.
  fonts-noto-core fonts-dejavu-extra fonts-liberation2 fonts-symbola fonts-farsiweb
  xvfb xauth
  python3
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
