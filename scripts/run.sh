#!/usr/bin/env bash
# Sets everything up on Debian 12, builds Corvane and runs the viewer on the built-in demo card.
#   --prebuilt  use the build in BUILD_DIR as it is: no package install, no build (the tests
#               start the viewer this way)
# BUILD_DIR (default "build") is taken from the repository's folder when relative.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=$(realpath -m -- "${BUILD_DIR:-build}")
# The viewer takes card folders as absolute paths only, separated by ':', and the demo card
# lies in the build folder: refuse such a folder before installing or building anything.
DEMO_CARD="$BUILD_DIR/demo-card"
case "$DEMO_CARD" in
  *:*) echo "The demo card's folder $DEMO_CARD holds a ':', which separates card folders; use another BUILD_DIR." >&2
       exit 1 ;;
esac
if [ "${1:-}" != "--prebuilt" ]; then
  ./scripts/install-deps.sh
  ./scripts/configure.sh "$BUILD_DIR"
  cmake --build "$BUILD_DIR" -j "$(nproc)"
fi

# The installer's role: seed the per-user settings file once.
CONFIG_DIR="${XDG_CONFIG_HOME:-$HOME/.config}/corvane"
mkdir -p "$CONFIG_DIR"
[ -f "$CONFIG_DIR/corvane.ini" ] || cp resources/corvane.ini "$CONFIG_DIR/corvane.ini"

BIN="$BUILD_DIR/bin"
if [ ! -x "$BIN/Corvane_Main" ]; then
  echo "Built: $(ls "$BIN" 2>/dev/null | tr '\n' ' ')"
  echo "The viewer is not built yet; run ./scripts/test.sh to exercise the libraries."
  exit 0
fi

if [ -x "$BIN/make_demo_card" ] && [ ! -d "$DEMO_CARD" ]; then
  "$BIN/make_demo_card" "$DEMO_CARD"
fi
export CORVANE_CARD_ROOTS="$DEMO_CARD"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: running under a virtual X server (xvfb-run)."
  exec xvfb-run -a "$BIN/Corvane_Main"
fi
exec "$BIN/Corvane_Main"
