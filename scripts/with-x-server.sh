#!/usr/bin/env bash
# Runs a command on a real X server with a window manager, so that the
# windows get real focus, activation and placement:
#
#   scripts/with-x-server.sh COMMAND [ARGUMENT...]
#
# Starts Xvfb on a free display and openbox on it, runs the command with
# DISPLAY set and QT_QPA_PLATFORM=xcb, then stops both; the command's exit
# status is the script's. Exits 77 (a skipped test for CTest) with a message
# when Xvfb or openbox is missing or the server does not come up.
#
# The screen is 1366x768, the smallest common laptop screen, on which every
# window must find its place; ZEMBRO_X_SCREEN sets another (e.g. 1920x1080).
set -uo pipefail

skip() {
  echo "SKIP: $*" >&2
  exit 77
}
[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARGUMENT...]" >&2; exit 2; }
command -v Xvfb >/dev/null || skip "no Xvfb (Debian package xvfb): cannot run on a real X server"
command -v openbox >/dev/null || skip "no openbox (Debian package openbox): no window manager for the X server"

work="$(mktemp -d)"
xvfb_pid=""
openbox_pid=""
stop() {
  [ -n "$openbox_pid" ] && kill "$openbox_pid" 2>/dev/null && wait "$openbox_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap stop EXIT

# Xvfb picks a free display itself and writes its number once it accepts clients.
screen="${ZEMBRO_X_SCREEN:-1366x768}"
[[ "$screen" =~ ^[0-9]+x[0-9]+$ ]] || { echo "ZEMBRO_X_SCREEN=$screen is no WIDTHxHEIGHT" >&2; exit 2; }
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  cat "$work/xvfb.log" >&2
  skip "Xvfb did not start"
fi
export DISPLAY=":$(head -n1 "$work/display")"

# openbox announces itself on the root window once it manages windows.
openbox --sm-disable >"$work/openbox.log" 2>&1 &
openbox_pid=$!
managing=no
for _ in $(seq 100); do
  if command -v xprop >/dev/null; then
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && { managing=yes; break; }
  else
    sleep 1 && { managing=yes; break; }  # without xprop (x11-utils) nothing tells: give it a second
  fi
  kill -0 "$openbox_pid" 2>/dev/null || break
  sleep 0.1
done
if [ "$managing" != yes ]; then
  cat "$work/openbox.log" >&2
  skip "openbox did not start on $DISPLAY"
fi

mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
export QT_QPA_PLATFORM=xcb
echo "X server $DISPLAY ($screen) with openbox"
"$@"
