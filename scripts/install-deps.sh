#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing and running Corvane needs.
# Idempotent: packages already present are left alone; apt-get update runs at most once.
# While another apt or dpkg run holds the package locks (on a freshly booted machine the
# automatic updates often do, for minutes), it waits for them, saying so, up to
# CORVANE_APT_LOCK_WAIT seconds in all (600 unless set), then gives up.
set -euo pipefail

LOCK_WAIT=${CORVANE_APT_LOCK_WAIT:-600}
if ! [[ "$LOCK_WAIT" =~ ^[0-9]+$ ]]; then
  echo "install-deps.sh: CORVANE_APT_LOCK_WAIT must be a number of seconds, not '$LOCK_WAIT'." >&2
  exit 2
fi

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

# Runs apt-get with the arguments; while it fails because another run holds a lock it needs,
# asks again every 5 s, until LOCK_WAIT seconds after the script's first wait (then status 1);
# otherwise its status is apt-get's.
# apt-get itself is asked: it knows its locks (POSIX record locks, which flock(1) does not
# see) and names the holder, and "apt-get update" does not wait for the list lock even with
# DPkg::Lock::Timeout. What a try prints is shown once it has run, except a lock failure:
# all of it for "update" (short), the error output for "install" (it prints nothing else
# before taking its lock). Messages in English, to tell the lock failure apart.
apt_out=$(mktemp)
trap 'rm -f "$apt_out"' EXIT
wait_deadline=
next_note=
apt_get() {
  local status held
  while :; do
    status=0
    if [ "$1" = update ]; then
      "${SUDO[@]}" env LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive apt-get "$@" >"$apt_out" 2>&1 || status=$?
    else
      "${SUDO[@]}" env LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive apt-get "$@" 2>"$apt_out" || status=$?
    fi
    held=$(grep -m1 -o 'Could not get lock .*' "$apt_out" || true)
    if [ "$status" -eq 0 ] || [ -z "$held" ]; then
      if [ "$1" = update ]; then cat "$apt_out"; else cat "$apt_out" >&2; fi
      return "$status"
    fi
    if [ -z "$wait_deadline" ]; then
      wait_deadline=$((SECONDS + LOCK_WAIT))
      next_note=$((SECONDS + 60))
      echo "install-deps.sh: another apt or dpkg run holds a package lock; waiting for it, up to $LOCK_WAIT s" \
           "(CORVANE_APT_LOCK_WAIT sets how long). apt-get says: $held" >&2
    fi
    if [ "$SECONDS" -ge "$wait_deadline" ]; then
      echo "install-deps.sh: gave up after waiting $LOCK_WAIT s for the package lock. apt-get says: $held" >&2
      echo "install-deps.sh: run it again once the other run has finished, or set CORVANE_APT_LOCK_WAIT to wait longer." >&2
      return 1
    fi
    if [ "$SECONDS" -ge "$next_note" ]; then
      echo "install-deps.sh: still waiting for the package lock, $((wait_deadline - SECONDS)) s left. apt-get says: $held" >&2
      next_note=$((SECONDS + 60))
    fi
    sleep $((wait_deadline - SECONDS < 5 ? wait_deadline - SECONDS : 5))
  done
}

echo "Installing: ${missing[*]}"
echo "Updating the package lists..."
apt_get update
apt_get install -y --no-install-recommends "${missing[@]}"
