#!/usr/bin/env bash
# Builds every build and runs every test: the check that no source folder includes a layer
# above it or a system header outside the platform layer (layers); the unit tests and the
# end-to-end tests of the native program, then the unit tests of the Windows build and the same
# end-to-end tests against Tallyroot.exe, both under Wine; the optimised (Release) builds of
# both platforms with warnings as errors (release); then the native unit and end-to-end tests again with
# AddressSanitizer and UndefinedBehaviorSanitizer (asan) and with ThreadSanitizer (tsan), each
# against the program of its own build, and every fuzz target for a few seconds (fuzz); then the
# program alone built, installed, packaged as a .deb, checked with lintian and run unpacked
# (package). The windows stage also builds the zip and the MSI of Tallyroot.exe and installs,
# runs and uninstalls the MSI under Wine. Test verdicts come from the runners' JUnit reports and
# exit statuses. Ends with one line that counts them all, and fails when anything failed.
#
# TALLYROOT_STAGES chooses stages, e.g. TALLYROOT_STAGES="asan tsan fuzz"; all by default.
set -euo pipefail
cd "$(dirname "$0")/.."

stages=" ${TALLYROOT_STAGES:-layers native windows release asan tsan fuzz package} "
want() { [[ "$stages" == *" $1 "* ]]; }

logs=$(mktemp -d)
cleanup() {
  if want windows; then wineserver -k >/dev/null 2>&1 || true; fi
  rm -rf "$logs"
}
trap cleanup EXIT

# Every stage's duration, for the log: CI has 90 minutes on two cores.
timed() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  echo "stage $name: $((SECONDS - start)) s"
}

passed=0 failed=0 skipped=0

# A test run's verdict: the JUnit report it wrote ($2) counts its cases, and its exit status
# ($1) must agree: a run that failed without a failed case in its report (a crash, a test
# binary that did not build, a report never written) counts as one failure more.
count_junit() {
  local status=$1 p f s
  shift
  read -r p f s < <(python3 scripts/count-junit.py "$@")
  if [ "$status" -ne 0 ] && [ "$f" -eq 0 ]; then f=1; fi
  passed=$((passed + p)) failed=$((failed + f)) skipped=$((skipped + s))
}

# ctest of one preset ($1), its report in $logs/$1.xml.
run_ctest() {
  local name=$1 status=0
  shift
  "$@" ctest --preset "$name" --output-junit "$logs/$name.xml" || status=$?
  count_junit "$status" "$logs/$name.xml"
}

# A sanitizer finding in a process whose exit status no test looks at (the program run by an
# end-to-end test writes its errors to /dev/null) still fails the stage: every report goes to
# a file of its own, and each file counts as a failure.
count_sanitizer_reports() {
  local report
  for report in "$1"/*; do
    [ -e "$report" ] || continue
    echo "Sanitizer report $report:"
    cat "$report"
    failed=$((failed + 1))
  done
}

# A script of ours that ends with "NAME: P passed, F failed" ($1: NAME, $2: its log, $3: its
# exit status, which must agree with the count as in count_junit).
count_plain() {
  local line p f
  line=$(grep -E "^$1: [0-9]+ passed, [0-9]+ failed" "$2" | tail -n 1 || true)
  if [ -z "$line" ]; then
    failed=$((failed + 1))
    return
  fi
  p=$(sed -E 's/^[^:]*: ([0-9]+) passed.*/\1/' <<<"$line")
  f=$(sed -E 's/.* ([0-9]+) failed$/\1/' <<<"$line")
  if [ "$3" -ne 0 ] && [ "$f" -eq 0 ]; then f=1; fi
  passed=$((passed + p)) failed=$((failed + f))
}

layers_stage() {
  local status=0
  bash scripts/check-layers.sh | tee "$logs/layers.txt" || status=$?
  count_plain layers "$logs/layers.txt" "$status"
}

package_stage() {
  local status=0
  bash scripts/check-package.sh | tee "$logs/package.txt" || status=$?
  count_plain package "$logs/package.txt" "$status"
}

native_stage() {
  cmake --preset native
  cmake --build --preset native
  run_ctest native
}

windows_stage() {
  cmake --preset windows
  cmake --build --preset windows
  # The end-to-end tests of the Windows program are a program of the native build.
  if ! want native; then
    cmake --preset native
    cmake --build --preset native --target tallyroot_e2e_tests
  fi

  export WINEDEBUG=-all
  export WINEPREFIX="$PWD/build/windows/wine-prefix"

  run_ctest windows

  echo "End-to-end tests of Tallyroot.exe under Wine:"
  local status=0
  TALLYROOT_E2E_WINE=1 \
  TALLYROOT_E2E_PROGRAM="$PWD/build/windows/Tallyroot.exe" \
  TALLYROOT_E2E_WINE_RUNNER="$PWD/cmake/wine-run.sh" \
    build/native/tests/tallyroot_e2e_tests --gtest_output="xml:$logs/wine-e2e.xml" || status=$?
  count_junit "$status" "$logs/wine-e2e.xml"

  # The zip and the MSI, and the installer's round trip under Wine in a prefix of its own.
  status=0
  bash scripts/check-windows-installer.sh | tee "$logs/installer.txt" || status=$?
  count_plain installer "$logs/installer.txt" "$status"
}

# The optimised builds of both platforms, with warnings as errors: the optimiser's own warnings
# show only there. Each build that completes counts as one passed check.
release_stage() {
  local name
  for name in native-release windows-release; do
    if cmake --preset "$name" >"$logs/$name.txt" 2>&1 && cmake --build --preset "$name" >>"$logs/$name.txt" 2>&1; then
      echo "release $name: built"
      passed=$((passed + 1))
    else
      cat "$logs/$name.txt"
      echo "release $name: FAILED"
      failed=$((failed + 1))
    fi
  done
}

# The unit and end-to-end tests built with sanitizers ($1: asan or tsan). The end-to-end tests
# run the program of the same build, so its findings count too.
sanitizer_stage() {
  local name=$1 reports="$logs/$1-reports" runner=()
  mkdir -p "$reports"
  cmake --preset "$name"
  cmake --build --preset "$name"
  # clang 14's ThreadSanitizer cannot map its shadow memory when the kernel randomises
  # addresses with more than 28 bits; without randomisation it always can.
  if [ "$name" = tsan ]; then runner=(setarch "$(uname -m)" -R); fi
  ASAN_OPTIONS="detect_leaks=1:log_path=$reports/asan" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan" \
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:log_path=$reports/tsan" \
    run_ctest "$name" "${runner[@]}"
  count_sanitizer_reports "$reports"
}

# Every fuzz target from its seed corpus in tests/fuzz/corpus for a few seconds; what they
# find new goes to build/fuzz/corpus, a crashing input to build/fuzz/findings.
fuzz_stage() {
  cmake --preset fuzz
  cmake --build --preset fuzz
  mkdir -p build/fuzz/findings
  local target name
  for target in build/fuzz/tests/fuzz/*_fuzz; do
    name=$(basename "$target" _fuzz)
    mkdir -p "build/fuzz/corpus/$name"
    if "$target" -max_total_time=10 -timeout=10 -print_final_stats=1 \
      -artifact_prefix="build/fuzz/findings/$name-" \
      "build/fuzz/corpus/$name" "tests/fuzz/corpus/$name" >"$logs/fuzz-$name.txt" 2>&1; then
      echo "fuzz $name: passed ($(grep -oE 'stat::number_of_executed_units: *[0-9]+' \
        "$logs/fuzz-$name.txt" | grep -oE '[0-9]+$') runs)"
      passed=$((passed + 1))
    else
      cat "$logs/fuzz-$name.txt"
      echo "fuzz $name: FAILED (input kept in build/fuzz/findings/)"
      failed=$((failed + 1))
    fi
  done
}

if want layers; then timed layers layers_stage; fi
if want native; then timed native native_stage; fi
if want windows; then timed windows windows_stage; fi
if want release; then timed release release_stage; fi
if want asan; then timed asan sanitizer_stage asan; fi
if want tsan; then timed tsan sanitizer_stage tsan; fi
if want fuzz; then timed fuzz fuzz_stage; fi
if want package; then timed package package_stage; fi

echo "total: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
