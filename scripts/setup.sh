#!/usr/bin/env bash
# Installs every Debian package the project needs, only when something is missing.
# Quiet when all is there; safe to run any number of times.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config clang clang-format libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev
  qt6-webengine-dev qt6-webengine-dev-tools qt6-webchannel-dev qt6-tools-dev-tools
  libcurl4-openssl-dev libbz2-dev libtidy-dev libssl-dev libhunspell-dev hunspell-ru hunspell-en-us
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev libpugixml-dev
  python3 xvfb xauth imagemagick xdotool fonts-dejavu-core poppler-utils openbox qt6-translations-l10n x11-utils bc
  qt6-wayland weston dbus
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
