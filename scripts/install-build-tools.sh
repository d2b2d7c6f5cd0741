#!/bin/sh
# Installs what building and testing KORVAN needs and is missing: CMake, a C++20
# compiler, make and GoogleTest (Debian packages). Used by `make test` and by CI.
set -eu

need=""
command -v cmake >/dev/null 2>&1 || need="$need cmake"
command -v g++ >/dev/null 2>&1 || need="$need g++"
command -v make >/dev/null 2>&1 || need="$need make"
[ -f /usr/lib/x86_64-linux-gnu/cmake/GTest/GTestConfig.cmake ] || \
  [ -f /usr/lib/cmake/GTest/GTestConfig.cmake ] || \
  [ -d /usr/lib/cmake/GTest ] || need="$need libgtest-dev libgmock-dev"
[ -n "$need" ] || exit 0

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
