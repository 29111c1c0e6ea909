#!/usr/bin/env bash
# Pictures of every window for review: builds zembro_screenshots in build/ (or the
# folder given as the first argument) and runs it on the offscreen platform; the PNG
# files go into build/screenshots/ (or the folder given as the second argument).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
out="${2:-$build/screenshots}"
[ -f "$build/build.ninja" ] || "$root/scripts/build.sh" "$build"
cmake --build "$build" --target zembro_screenshots
QT_QPA_PLATFORM=offscreen "$build/tests/ui/zembro_screenshots" "$out"
