#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer and the sanitizers into build-fuzz/ and
# runs each for a fixed number of inputs from its seed corpus. Any crash, hang (10 s on
# one input), sanitizer report or broken invariant stops the run with a non-zero status.
#   ENGINE_RUNS, BATCH_RUNS, TOUCHSTONE_RUNS, DESIGN_RUNS: inputs per target (default 60000,
#   100000, 100000 and 500000); FUZZ_SEED: the random seed (default 1, so that a run is repeatable; 0 lets
#   libFuzzer choose).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZEMBRO_FUZZ=ON -DZEMBRO_UI=OFF -DZEMBRO_TESTS=OFF -DZEMBRO_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
run() {
  local target=$1 runs=$2
  shift 2
  mkdir -p "$work/$target"
  echo "== $target: $runs inputs"
  # The first folder takes the new inputs; the seeds stay as committed.
  "$build/fuzz/$target" -runs="$runs" -seed="${FUZZ_SEED:-1}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/$target-" "$@" "$work/$target" "$root/fuzz/corpus/${target%_fuzz}" 2>&1 |
    grep -E "^(#[0-9]+[[:space:]]+(INITED|DONE)|Done|stat::|==[0-9]+==|SUMMARY|invariant)" || true
  if ls "$work/$target-"* >/dev/null 2>&1; then
    mkdir -p "$build/artifacts"
    cp "$work/$target-"* "$build/artifacts/"
    echo "$target found a failing input, kept in $build/artifacts:" >&2
    for input in "$work/$target-"*; do
      echo "$(basename "$input"): $(base64 -w0 "$input")" >&2
    done
    return 1
  fi
}
run engine_fuzz "${ENGINE_RUNS:-60000}" -dict="$root/fuzz/engine.dict"
run batch_fuzz "${BATCH_RUNS:-100000}" -max_len=4096
run touchstone_fuzz "${TOUCHSTONE_RUNS:-100000}" -dict="$root/fuzz/touchstone.dict" -max_len=4096
run design_fuzz "${DESIGN_RUNS:-500000}" -dict="$root/fuzz/design.dict" -max_len=8192
