#!/usr/bin/env bash
# Builds Zembro and runs every test; builds it again with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test once more; builds the Monte Carlo
# analysis and the build analysis with ThreadSanitizer and runs their tests; then runs
# each fuzz target for a fixed time. Any failure or sanitizer report fails the whole run.
# Every stage uses all the cores it is given (nproc: `taskset -c 0,1` gives it two).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
start=$SECONDS

# The time since the start, at the head of each stage.
stage() {
  local s=$((SECONDS - start))
  printf '=== [%d min %02d s] %s\n' $((s / 60)) $((s % 60)) "$1"
}

# A folder that GCC configured before is configured afresh for clang: CMake would drop the
# options given with a change of compiler.
clang_folder() {
  local cache="$1/CMakeCache.txt"
  if [ -f "$cache" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++$' "$cache"; then
    rm -rf "$cache" "$1/CMakeFiles"
  fi
}

# The engine's threads are those of the Monte Carlo analysis, which the build analysis
# runs; only their tests are built with ThreadSanitizer, without the windows.
tsan=(tolerance_analysis_test build_analysis_test)
build_tsan() {
  clang_folder "$root/build-tsan"
  cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DZEMBRO_UI=OFF -DZEMBRO_BENCH=OFF -DCMAKE_CXX_FLAGS=-fsanitize=thread \
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
  cmake --build "$root/build-tsan" -j "$jobs" --target "${tsan[@]}"
}

# The fuzz targets and the ThreadSanitizer build are built beside the stages in front, the
# two at once, at the lowest priority: they take the cores that the builds' last steps and
# the tests leave idle, and yield the others. In a process group of their own, which ends
# with this script.
prebuild_log="$(mktemp -d)"
trap '[ -n "${prebuild:-}" ] && kill -- -"$prebuild" 2>/dev/null; rm -rf "$prebuild_log"; true' EXIT
set -m
{
  set +m
  renice -n 19 -p "$BASHPID" >/dev/null
  "$root/scripts/fuzz.sh" --build >"$prebuild_log/fuzz" 2>&1 &
  fuzz=$!
  tsan_status=0
  build_tsan >"$prebuild_log/tsan" 2>&1 || tsan_status=$?
  wait "$fuzz" && exit "$tsan_status"
} &
prebuild=$!
set +m

stage "build and tests"
"$root/scripts/build.sh" "$root/build" -DZEMBRO_WERROR=ON
ctest --test-dir "$root/build" --output-on-failure --no-tests=error -j "$jobs"

# Clang, whose sanitized build takes well under half the time of GCC's; the plain build
# above is GCC's, so that both compilers build every line. A Debug build at the optimiser's
# least level (-O1, which the sanitized build adds): the checks stay on the loads and stores,
# and the numeric searches of the measured designs run several times faster than
# unoptimised; the fully optimised program is the plain build's.
stage "build and tests with AddressSanitizer and UndefinedBehaviorSanitizer"
clang_folder "$root/build-asan"
"$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DZEMBRO_SANITIZE=ON -DZEMBRO_BENCH=OFF -DZEMBRO_WERROR=ON
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ZEMBRO_SOAK_RUNS=2000 ctest --test-dir "$root/build-asan" --output-on-failure --no-tests=error -j "$jobs"

stage "the threaded analyses with ThreadSanitizer"
if ! wait "$prebuild"; then
  prebuild=""
  cat "$prebuild_log/fuzz" "$prebuild_log/tsan" >&2
  echo "building the fuzz targets or the ThreadSanitizer build failed" >&2
  exit 1
fi
prebuild=""
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir "$root/build-tsan" --output-on-failure --no-tests=error -j "$jobs" \
  -R "^($(IFS='|'; echo "${tsan[*]}"))\."

stage "fuzz targets"
"$root/scripts/fuzz.sh"
stage "all passed"
