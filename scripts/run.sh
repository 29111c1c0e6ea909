#!/usr/bin/env bash
# Starts Zembro's windows from the build; the report file zembro.prt is written
# into the folder it is started from.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "zembro: no display to open its windows on (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  echo "Start it from a desktop session, or design headless with build/cli/zembro-batch (see README.md)." >&2
  exit 1
fi
exec "$root/build/app/zembro" "$@"
