#!/usr/bin/env bash
# Builds the Debian package of Zembro: configures build-deb/ (or the folder given as the
# first argument) for the prefix /usr, Release, without the tests and benchmarks, builds it
# and runs `cpack -G DEB` there, which leaves zembro_VERSION_ARCH.deb in that folder.
# cpack finds the package's dependencies with dpkg-shlibdeps (Debian package dpkg-dev).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-deb}"
command -v dpkg-shlibdeps >/dev/null || {
  echo "package: dpkg-shlibdeps is missing: install dpkg-dev (scripts/install-deps.sh --test installs it)" >&2
  exit 1
}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DZEMBRO_TESTS=OFF -DZEMBRO_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
cd "$build"
cpack -G DEB
