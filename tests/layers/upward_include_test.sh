#!/usr/bin/env bash
# upward_include_test.sh BUILD_DIR PROBE HEADER [PROBE HEADER ...]
# Builds each probe target and passes only when each fails to find its HEADER:
# its layer's own header, included first, was found, and the higher one was not.
set -uo pipefail
build=$1
shift
failed=0
while [ $# -ge 2 ]; do
  probe=$1 header=$2
  shift 2
  output=$(cmake --build "$build" --target "$probe" 2>&1)
  status=$?
  if [ $status -eq 0 ]; then
    echo "FAIL: $probe built: its layer reaches $header"
    failed=1
  elif grep -qE "$header(: No such file or directory|' file not found)" <<<"$output"; then
    echo "ok: $probe does not reach $header"
  else
    echo "FAIL: $probe failed for another reason:"
    echo "$output" | tail -20
    failed=1
  fi
done
exit $failed
