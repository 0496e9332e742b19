#!/usr/bin/env bash
# Runs the command (a Google Test program, or one started through xvfb-run) for a CTest entry
# that holds several tests. A run that passed with tests skipped ends with status 77, which the
# entry's SKIP_RETURN_CODE turns into a skipped entry: some of what it stands for did not run.
# Every other status stays the command's own, so a failure is never shown as a skip; a command
# that ends with 77 by itself is reported as failed.
set -u
log=$(mktemp) || exit 1
trap 'rm -f "$log"' EXIT
"$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
if [ "$status" -eq 77 ]; then
  echo "skips-as-skips.sh: the command itself ended with status 77; reported as a failure" >&2
  exit 1
fi
if [ "$status" -eq 0 ] && grep -Eq '^\[  SKIPPED \] [0-9]+ tests?, listed below:' "$log"; then
  exit 77
fi
exit "$status"
