#!/usr/bin/env bash
# Runs every test under load, as on a busy shared CI machine: one busy loop per core (LOOPS)
# beside CTest with JOBS parallel tests, RUNS times in a row; stops at the first failing run.
#   BUILD_DIR (default "build", taken from the repository's folder) must be built already
#   (./scripts/test.sh does that). Prints the time of each run.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=$(realpath -m -- "${BUILD_DIR:-build}")
LOOPS=${LOOPS:-$(nproc)}
JOBS=${JOBS:-$(nproc)}
RUNS=${RUNS:-3}
if [ ! -f "$BUILD_DIR/CTestTestfile.cmake" ]; then
  echo "No build in $BUILD_DIR: run ./scripts/test.sh first." >&2
  exit 2
fi

busy=()
stop_busy() {
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${busy[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap stop_busy EXIT
trap 'exit 130' INT TERM
for _ in $(seq "$LOOPS"); do
  sh -c 'while :; do :; done' &
  busy+=("$!")
done

echo "Stress: $LOOPS busy loops beside ctest -j $JOBS, $RUNS runs."
for run in $(seq "$RUNS"); do
  start=$(date +%s)
  status=0
  (cd "$BUILD_DIR" && ctest --output-on-failure -j "$JOBS" --timeout 30) || status=$?
  echo "Run $run of $RUNS: $(( $(date +%s) - start )) s, $([ "$status" -eq 0 ] && echo passed || echo FAILED)"
  [ "$status" -eq 0 ] || exit "$status"
done
echo "All $RUNS runs passed."
