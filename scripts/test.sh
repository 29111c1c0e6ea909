#!/usr/bin/env bash
# Builds Zembro and runs every test; then builds it again with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test once more; then runs each fuzz target
# for a fixed number of inputs. Any failure or sanitizer report fails the whole run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"

echo "=== build and tests"
"$root/scripts/build.sh" "$root/build" -DZEMBRO_WERROR=ON
ctest --test-dir "$root/build" --output-on-failure --no-tests=error -j "$jobs"

echo "=== build and tests with AddressSanitizer and UndefinedBehaviorSanitizer"
"$root/scripts/build.sh" "$root/build-asan" -DZEMBRO_SANITIZE=ON -DZEMBRO_BENCH=OFF -DZEMBRO_WERROR=ON
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ZEMBRO_SOAK_RUNS=2000 ctest --test-dir "$root/build-asan" --output-on-failure --no-tests=error -j "$jobs"

echo "=== fuzz targets"
"$root/scripts/fuzz.sh"
