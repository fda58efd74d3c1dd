#!/usr/bin/env bash
# Builds both builds and runs every test: the unit tests and the end-to-end tests of the
# native program, then the unit tests of the Windows build and the same end-to-end tests
# against Tallyroot.exe, both under Wine. Ends with one line that counts them all.
set -euo pipefail
cd "$(dirname "$0")/.."

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

cmake --preset native
cmake --build --preset native
ctest --preset native | tee "$logs/native.txt"

cmake --preset windows
cmake --build --preset windows

export WINEDEBUG=-all
export WINEPREFIX="$PWD/build/windows/wine-prefix"
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$logs"' EXIT

ctest --preset windows | tee "$logs/windows.txt"

echo "End-to-end tests of Tallyroot.exe under Wine:"
TALLYROOT_E2E_WINE=1 \
TALLYROOT_E2E_PROGRAM="$PWD/build/windows/Tallyroot.exe" \
TALLYROOT_E2E_WINE_RUNNER="$PWD/cmake/wine-run.sh" \
  build/native/tests/tallyroot_e2e_tests | tee "$logs/wine-e2e.txt"

echo "The program alone, installed and packaged:"
scripts/check-package.sh | tee "$logs/package.txt"

# ctest: "N% tests passed, F tests failed out of T"; GoogleTest: "[  PASSED  ] P tests.",
# "[  SKIPPED ] S tests", "[  FAILED  ] F tests".
passed=0 failed=0 skipped=0
for log in "$logs/native.txt" "$logs/windows.txt"; do
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  f=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  t=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$line")
  passed=$((passed + t - f)) failed=$((failed + f))
done
p=$(grep -E '^\[  PASSED  \] [0-9]+ tests?\.' "$logs/wine-e2e.txt" | grep -oE '[0-9]+' | head -n 1 || true)
s=$(grep -E '^\[  SKIPPED \] [0-9]+ tests?, listed below' "$logs/wine-e2e.txt" | grep -oE '[0-9]+' | head -n 1 || true)
f=$(grep -E '^ *[0-9]+ FAILED TESTS?' "$logs/wine-e2e.txt" | grep -oE '[0-9]+' | head -n 1 || true)
passed=$((passed + ${p:-0})) skipped=$((skipped + ${s:-0})) failed=$((failed + ${f:-0}))
line=$(grep -E '^package: [0-9]+ passed, [0-9]+ failed' "$logs/package.txt" | tail -n 1)
p=$(sed -E 's/^package: ([0-9]+) passed.*/\1/' <<<"$line")
f=$(sed -E 's/.* ([0-9]+) failed$/\1/' <<<"$line")
passed=$((passed + ${p:-0})) failed=$((failed + ${f:-1}))
echo "total: $passed passed, $failed failed, $skipped skipped"
