#!/usr/bin/env bash
# Builds both builds and runs every test: the unit tests and the end-to-end tests of the
# native program, then the unit tests of the Windows build and the same end-to-end tests
# against Tallyroot.exe, both under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset native
cmake --build --preset native
ctest --preset native

cmake --preset windows
cmake --build --preset windows

export WINEDEBUG=-all
export WINEPREFIX="$PWD/build/windows/wine-prefix"
stop_wine() { wineserver -k >/dev/null 2>&1 || true; }
trap stop_wine EXIT

ctest --preset windows

echo "End-to-end tests of Tallyroot.exe under Wine:"
TALLYROOT_E2E_WINE=1 \
TALLYROOT_E2E_PROGRAM="$PWD/build/windows/Tallyroot.exe" \
TALLYROOT_E2E_WINE_RUNNER="$PWD/cmake/wine-run.sh" \
  build/native/tests/tallyroot_e2e_tests
