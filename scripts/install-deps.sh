#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing and running Corvane needs.
# Idempotent: packages already present are left alone; apt-get update runs at most once.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake ninja-build pkg-config git
  # Qt 6 (widgets, WebEngine, resource compiler)
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools
  libqt6opengl6-dev libgl-dev libglx-dev libvulkan-dev
  # GStreamer 1.22 and its plugins
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-libav gstreamer1.0-tools
  # FFmpeg 5.1
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev ffmpeg
  # zip, JSON, HTTP, signatures
  zlib1g-dev libcjson-dev libcurl4-openssl-dev libssl-dev openssl ca-certificates
  # tests
  libgtest-dev libgmock-dev python3 zip unzip xvfb xauth
  # window-order tests on a real X server (xcb), and xwininfo to look at the windows by hand
  libxcb1-dev x11-utils
  # a real window manager for the tests of what only one does (iconify, give a window back)
  openbox
  # Mesa's software OpenGL, for the X server's GLX in the tests of OpenGL-composed windows
  libgl1-mesa-dri libglx-mesa0
  # map pages
  libjs-leaflet
  # fonts that cover the fourteen interface languages
  fonts-dejavu-core fonts-noto-core fonts-noto-cjk
)

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  SUDO=(sudo)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  echo "All required packages are installed."
  exit 0
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
