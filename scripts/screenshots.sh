#!/usr/bin/env bash
# Pictures of every window for review: builds zembro_screenshots in build/ (or the
# folder given as the first argument) and runs it on Xvfb with openbox, the windows
# with their frames (on the offscreen platform, without, when those are missing);
# the PNG files go into build/screenshots/ (or the folder given as the second argument).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
out="${2:-$build/screenshots}"
[ -f "$build/build.ninja" ] || "$root/scripts/build.sh" "$build"
cmake --build "$build" --target zembro_screenshots
if command -v Xvfb >/dev/null && command -v openbox >/dev/null; then
  "$root/scripts/with-x-server.sh" "$build/tests/ui/zembro_screenshots" "$out"
else
  echo "screenshots: no Xvfb and openbox, so the windows are drawn offscreen without frames" >&2
  QT_QPA_PLATFORM=offscreen "$build/tests/ui/zembro_screenshots" "$out"
fi
