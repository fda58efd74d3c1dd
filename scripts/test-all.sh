#!/usr/bin/env bash
# Builds both builds and runs every test: the unit tests and the end-to-end tests of the
# native program, then the unit tests and the same end-to-end tests of Tallyroot.exe under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset native
cmake --build --preset native
ctest --preset native

if command -v x86_64-w64-mingw32-g++-posix >/dev/null && command -v wine >/dev/null; then
  cmake --preset windows
  cmake --build --preset windows
  ctest --preset windows
else
  echo "mingw-w64 or Wine missing: the Windows build was not tested" >&2
  exit 1
fi
