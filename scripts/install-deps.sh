#!/usr/bin/env bash
# Installs what building and testing Zembro needs on a Debian machine (bookworm or later).
set -euo pipefail
packages=(cmake ninja-build g++ libgtest-dev libcli11-dev nlohmann-json3-dev)
# The engine's optimiser: NLopt's C++ interface.
packages+=(libnlopt-cxx-dev pkgconf)
# The windows and printing: Qt 6 Widgets and PrintSupport, the layout's fonts, and
# poppler's pdftotext for reading printed pages back in the tests.
packages+=(qt6-base-dev libgl-dev fonts-liberation fonts-kaushanscript poppler-utils)
# The Response window's charts: QCustomPlot for Qt 6, and Qt SVG for saving them as SVG.
packages+=(libqcustomplot-dev qt6-svg-dev)
# The window tests on a real X server: Xvfb, the openbox window manager and
# xprop to ask it what it allows.
packages+=(xvfb openbox x11-utils)
# The end-to-end print test's print server, CUPS, with its PDF printer.
packages+=(cups printer-driver-cups-pdf)
# The fuzz targets: clang with libFuzzer and the sanitizers' runtime.
packages+=(clang libclang-rt-14-dev)
packages+=(libbenchmark-dev)
packages+=(ngspice python3-scikit-rf)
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
