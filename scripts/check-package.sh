#!/usr/bin/env bash
# Builds the program alone (the `program` preset), installs it under a temporary prefix, makes
# the Debian package, has lintian check it, unpacks the package into a throw-away root and runs
# the program from there: the machine the check runs on is left as it was.
# Prints one line per check and, at the end, "package: N passed, N failed"; exits non-zero when a
# check failed.
set -uo pipefail
cd "$(dirname "$0")/.."

build=build/program
work=$(mktemp -d)
cleanup() {
  rm -rf "$work"
}
trap cleanup EXIT

passed=0 failed=0
check() {
  local name=$1
  shift
  if "$@" >"$work/check.log" 2>&1; then
    echo "[ ok ] $name"
    passed=$((passed + 1))
  else
    echo "[FAIL] $name"
    sed 's/^/       /' "$work/check.log"
    failed=$((failed + 1))
  fi
}

build_program() {
  cmake --preset program && cmake --build "$build" -j2
}

install_under_prefix() {
  local prefix="$work/prefix"
  cmake --install "$build" --prefix "$prefix" &&
    test -x "$prefix/bin/tallyroot" &&
    test -f "$prefix/share/man/man1/tallyroot.1.gz" &&
    test -f "$prefix/share/bash-completion/completions/tallyroot" &&
    test -f "$prefix/share/doc/tallyroot/copyright" &&
    "$prefix/bin/tallyroot" "$prefix/share/doc/tallyroot" -checksum crc </dev/null
}

manual_without_warnings() {
  local warnings
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l \
    "$work/prefix/share/man/man1/tallyroot.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || {
    echo "$warnings"
    return 1
  }
}

make_package() {
  rm -rf "$build/package"
  (cd "$build" && cpack -G DEB) && ls "$build"/package/tallyroot_*.deb
}

lintian_accepts() {
  lintian --fail-on error "$build"/package/tallyroot_*.deb
}

completion_offers_switches() {
  # The completion file, sourced into a shell, completes the switches and the checksum types.
  bash -c '
    source "'"$work"'/prefix/share/bash-completion/completions/tallyroot"
    COMP_WORDS=(tallyroot dir -che); COMP_CWORD=2; _tallyroot
    [[ " ${COMPREPLY[*]} " == *" -checksum "* ]] || exit 1
    COMP_WORDS=(tallyroot dir -checksum s); COMP_CWORD=3; _tallyroot
    [[ "${COMPREPLY[*]}" == "sha256" ]]'
}

unpacked_package_runs() {
  local deb root="$work/root"
  deb=$(ls "$build"/package/tallyroot_*.deb)
  dpkg-deb -x "$deb" "$root" || return 1
  local program="$root/usr/bin/tallyroot"
  test -f "$root/usr/share/man/man1/tallyroot.1.gz" || return 1
  MANPATH="$root/usr/share/man" man -w tallyroot || return 1
  mkdir -p "$work/tree/sub" && printf abc >"$work/tree/a.txt" && printf 123456789 >"$work/tree/sub/x.txt"
  "$program" "$work/tree" -checksum crc -store "$work/list.txt" </dev/null &&
    "$program" "$work/tree" -checksum crc -compare "$work/list.txt" >"$work/differences.txt" </dev/null &&
    [ ! -s "$work/differences.txt" ] &&
    "$program" --version </dev/null
}

check "the program builds alone" build_program
check "cmake --install under a prefix" install_under_prefix
check "the manual page has no warnings" manual_without_warnings
check "bash completion" completion_offers_switches
check "cpack -G DEB" make_package
check "lintian accepts the package" lintian_accepts
check "the unpacked package runs" unpacked_package_runs

echo "package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
