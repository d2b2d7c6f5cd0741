#!/bin/sh
# Installs what building and testing KORVAN needs and is missing: CMake, a C++20
# compiler, make, GoogleTest and Eigen (Debian packages), and the EPANET engine that the
# interchange tests solve INP files with (npm, pinned by tools/epanet's lock file), and
# Chromium (Debian) with puppeteer-core (npm, pinned by tools/browser's lock file), in
# which the map test opens the maps.
# Used by `make test` and by CI.
set -eu
cd "$(dirname "$0")/.."

need=""
command -v cmake >/dev/null 2>&1 || need="$need cmake"
command -v g++ >/dev/null 2>&1 || need="$need g++"
command -v make >/dev/null 2>&1 || need="$need make"
[ -f /usr/lib/x86_64-linux-gnu/cmake/GTest/GTestConfig.cmake ] || \
  [ -f /usr/lib/cmake/GTest/GTestConfig.cmake ] || \
  [ -d /usr/lib/cmake/GTest ] || need="$need libgtest-dev libgmock-dev"
command -v npm >/dev/null 2>&1 || need="$need nodejs npm"
# Debian's Chromium, in which the map test opens the maps (tools/browser).
command -v chromium >/dev/null 2>&1 || command -v chromium-browser >/dev/null 2>&1 || need="$need chromium"
# The sparse solver of large networks (headers only), pinned to the version it was measured with.
[ -f /usr/include/eigen3/Eigen/SparseCholesky ] || need="$need libeigen3-dev=3.4.0-4"
# Python, which runs the scripting page's example (the standard library only).
command -v python3 >/dev/null 2>&1 || need="$need python3"
# The JSON library the results for other programs are written with (header only).
[ -f /usr/include/nlohmann/json.hpp ] || need="$need nlohmann-json3-dev=3.11.2-2"

if [ -n "$need" ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      SUDO="sudo"
    else
      echo "Missing:$need. Install them with: apt-get install -y --no-install-recommends$need" >&2
      exit 1
    fi
  fi
  echo "Installing:$need"
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends $need
fi

if [ ! -d tools/epanet/node_modules ]; then
  echo "Installing the EPANET engine for the interchange tests (npm ci in tools/epanet)"
  (cd tools/epanet && npm ci --no-audit --no-fund)
fi

if [ ! -d tools/browser/node_modules ]; then
  echo "Installing puppeteer-core for the map test (npm ci in tools/browser)"
  (cd tools/browser && npm ci --no-audit --no-fund)
fi
