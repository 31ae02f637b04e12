#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Tarvelin need.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-webengine-dev libqt6opengl6-dev libgl-dev
    qt6-image-formats-plugins libjpeg62-turbo-dev libpng-dev libexif-dev
    qt6-svg-dev libwmf-dev libemf2svg-dev
    fonts-liberation fonts-dejavu-core
    xvfb xauth
    poppler-utils openssl
    desktop-file-utils appstream
    python3 python3-pyatspi python3-xlib at-spi2-core dbus dbus-daemon dbus-bin openbox xdotool xclip imagemagick x11-utils
    fontconfig qt6-translations-l10n
)
if [ "${TARVELIN_WITH_PACKAGING:-0}" = 1 ]; then
    packages+=(dpkg-dev file)
fi
if [ "${TARVELIN_WITH_FUZZ:-0}" = 1 ]; then
    packages+=(clang libclang-rt-14-dev)
fi

if [ "${TARVELIN_WITH_BENCH:-0}" = 1 ]; then
    packages+=(libvips-tools)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
