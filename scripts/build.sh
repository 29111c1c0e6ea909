#!/usr/bin/env bash
# Configures and builds Zembro into build/ (or the folder given as the first argument;
# further arguments go to CMake, e.g. -DZEMBRO_SANITIZE=ON).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
shift || true
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
