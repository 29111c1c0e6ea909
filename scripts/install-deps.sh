#!/usr/bin/env bash
# Installs what Zembro needs on a Debian machine (bookworm or later), only what is missing:
#
#   scripts/install-deps.sh          what building and running Zembro needs
#   scripts/install-deps.sh --test   that and what the tests, the fuzz targets, the
#                                    benchmarks and the packaging test need
#   scripts/install-deps.sh --em     that and openEMS, for the electromagnetic check of a
#                                    ladder's copper (scripts/em_check.sh, not a test)
set -euo pipefail
tests=no
em=no
case "${1:-}" in
  "") ;;
  --test) tests=yes ;;
  --em) em=yes ;;
  *) echo "usage: $0 [--test | --em]" >&2; exit 2 ;;
esac

# Building: the compiler and build tools, and zembro-batch's command line and JSON.
packages=(cmake ninja-build g++ libcli11-dev nlohmann-json3-dev)
# The engine's optimiser: NLopt's C++ interface, found by its pkg-config file.
packages+=(libnlopt-cxx-dev pkgconf)
# The engine's polynomial roots and small linear systems: Eigen, header-only, found by its
# CMake package.
packages+=(libeigen3-dev)
# The windows and printing: Qt 6 Widgets and PrintSupport (OpenGL's headers for Qt's
# CMake files) and the fonts the layout names.
packages+=(qt6-base-dev libgl-dev fonts-liberation fonts-kaushanscript)
# The Response window's charts: QCustomPlot for Qt 6, and Qt SVG for saving them as SVG.
packages+=(libqcustomplot-dev qt6-svg-dev)

if [ "$tests" = yes ]; then
  # The engine's and zembro-batch's tests.
  packages+=(libgtest-dev)
  # Printed pages read back with poppler's pdftotext.
  packages+=(poppler-utils)
  # The window tests on a real X server: Xvfb, the openbox window manager and
  # xprop to ask it what it allows.
  packages+=(xvfb openbox x11-utils)
  # The end-to-end print test's print server, CUPS, with its PDF printer.
  packages+=(cups printer-driver-cups-pdf)
  # The SPICE export run by ngspice, and the parts with parasitics checked against it;
  # the Touchstone exports read back by scikit-rf.
  packages+=(ngspice python3-scikit-rf)
  # The microstrip footprint loaded by KiCad's own Python module (pcbnew).
  packages+=(kicad)
  # The packaging test: cpack's Debian package needs dpkg-shlibdeps and dpkg-deb.
  packages+=(dpkg-dev)
  # The sanitizer builds and the fuzz targets: clang with libFuzzer and the sanitizers' runtimes.
  packages+=(clang libclang-rt-14-dev)
  # The benchmarks.
  packages+=(libbenchmark-dev)
  # numpy, for the hand-written sweep the benchmarks measure the engine's against.
  packages+=(python3-numpy)
fi

if [ "$em" = yes ]; then
  # The electromagnetic check: openEMS's FDTD solver and its Python interface (for
  # Debian's /usr/bin/python3), with numpy.
  packages+=(openems python3-openems python3-numpy)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
