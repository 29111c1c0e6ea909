#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer and the sanitizers into build-fuzz/ and
# runs each from its seed corpus for a fixed time (or a fixed number of inputs), several
# targets at once. Any crash, hang (10 s on one input), sanitizer report or broken
# invariant stops that target and fails the run with a non-zero status. With --build it
# builds the targets and stops.
#   FUZZ_TIME: seconds per target (default 60); ENGINE_TIME, BATCH_TIME, TOUCHSTONE_TIME,
#     DESIGN_TIME: the time of one target;
#   ENGINE_RUNS, BATCH_RUNS, TOUCHSTONE_RUNS, DESIGN_RUNS: a number of inputs for that
#     target in place of its time (it then runs until it has tried them all);
#   FUZZ_JOBS: targets that run at once, each on one core (default: the cores, at most 4);
#   FUZZ_SEED: the random seed (default 1, so that a run is repeatable; 0 lets libFuzzer
#     choose).
set -euo pipefail
case "${1:-}" in
  "" | --build) ;;
  *) echo "usage: $0 [--build]" >&2; exit 2 ;;
esac
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
cores="$(nproc)"
jobs="${FUZZ_JOBS:-$((cores < 4 ? cores : 4))}"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DZEMBRO_FUZZ=ON -DZEMBRO_UI=OFF -DZEMBRO_TESTS=OFF -DZEMBRO_BENCH=OFF >/dev/null
cmake --build "$build" -j "$cores"
[ "${1:-}" = --build ] && exit 0
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# One target into $work/<target>.log, its exit status into $work/<target>.status.
fuzz() {
  local target=$1 limit=$2
  shift 2
  # The first folder takes the new inputs; the seeds stay as committed.
  mkdir -p "$work/$target"
  local status=0
  "$build/fuzz/$target" "$limit" -seed="${FUZZ_SEED:-1}" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/$target-" "$@" \
    "$work/$target" "$root/fuzz/corpus/${target%_fuzz}" >"$work/$target.log" 2>&1 || status=$?
  echo "$status" >"$work/$target.status"
}

# The limit of a target: its count of inputs where one is given, else its time.
limit() {
  local runs=$1 time=$2
  if [ -n "$runs" ]; then
    echo "-runs=$runs"
  else
    echo "-max_total_time=${time:-${FUZZ_TIME:-60}}"
  fi
}

targets=(engine_fuzz batch_fuzz touchstone_fuzz design_fuzz)
declare -A limits options
limits[engine_fuzz]="$(limit "${ENGINE_RUNS:-}" "${ENGINE_TIME:-}")"
limits[batch_fuzz]="$(limit "${BATCH_RUNS:-}" "${BATCH_TIME:-}")"
limits[touchstone_fuzz]="$(limit "${TOUCHSTONE_RUNS:-}" "${TOUCHSTONE_TIME:-}")"
limits[design_fuzz]="$(limit "${DESIGN_RUNS:-}" "${DESIGN_TIME:-}")"
options[engine_fuzz]="-dict=$root/fuzz/engine.dict"
options[batch_fuzz]="-max_len=4096"
# The readers take inputs up to a byte beyond their files' limits (64 MiB of
# load data, 1 MiB of a design): libFuzzer lengthens its inputs step by step,
# so that a minute's run spends its time on short ones and a longer search
# reaches the limits. No single allocation may go beyond the input buffer
# libFuzzer keeps of that length (64 MiB of the load target's): a reader
# gathers no line whole.
options[touchstone_fuzz]="-dict=$root/fuzz/touchstone.dict -max_len=67108865 -malloc_limit_mb=96"
options[design_fuzz]="-dict=$root/fuzz/design.dict -max_len=1048577 -malloc_limit_mb=32"

echo "== ${targets[*]}: $jobs at once"
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
  # shellcheck disable=SC2086 # the options are words
  fuzz "$target" "${limits[$target]}" ${options[$target]} &
  running=$((running + 1))
done
wait

failed=0
for target in "${targets[@]}"; do
  echo "== $target: ${limits[$target]#-}"
  grep -E "^(#[0-9]+[[:space:]]+(INITED|DONE)|Done|stat::|==[0-9]+==|SUMMARY|invariant)" "$work/$target.log" || true
  status="$(cat "$work/$target.status" 2>/dev/null || echo missing)"
  if ls "$work/$target-"* >/dev/null 2>&1; then
    mkdir -p "$build/artifacts"
    cp "$work/$target-"* "$build/artifacts/"
    echo "$target found a failing input, kept in $build/artifacts:" >&2
    for input in "$work/$target-"*; do
      echo "$(basename "$input"): $(base64 -w0 "$input")" >&2
    done
    failed=1
  elif [ "$status" != 0 ]; then
    echo "$target ended with status $status:" >&2
    tail -n 20 "$work/$target.log" >&2
    failed=1
  fi
done
exit "$failed"
