#!/usr/bin/env bash
# Sets everything up on Debian 12 and runs every test, saying how long the build and the tests took.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
./scripts/configure.sh "$BUILD_DIR" ${CORVANE_CMAKE_ARGS:-}
start=$SECONDS
cmake --build "$BUILD_DIR" -j "$(nproc)"
echo "test.sh: $BUILD_DIR built in $((SECONDS - start)) s"
cd "$BUILD_DIR"
start=$SECONDS
status=0
ctest --output-on-failure -j "$(nproc)" --timeout 30 || status=$?
echo "test.sh: $BUILD_DIR tests ran in $((SECONDS - start)) s"
exit "$status"
