#!/usr/bin/env bash
# Configures the build folder given as the first argument (CMake, Ninja, RelWithDebInfo), with
# any further arguments passed on to CMake. A folder that is configured already is left as it
# is unless further arguments are given: the build itself runs CMake again when a CMake file
# changed, and the cache keeps the options of the first configure.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=$1
shift
if [ "$#" -eq 0 ] && [ -f "$BUILD_DIR/CMakeCache.txt" ] && [ -f "$BUILD_DIR/build.ninja" ]; then
  exit 0
fi
exec cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
