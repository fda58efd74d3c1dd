#!/usr/bin/env bash
# Builds the program alone (the `program` preset), installs it under a temporary prefix, makes
# the Debian package, has lintian check it, installs the package and runs the installed program.
# Prints one line per check and, at the end, "package: N passed, N failed"; exits non-zero when a
# check failed.
set -uo pipefail
cd "$(dirname "$0")/.."

build=build/program
work=$(mktemp -d)
installed_package=""
cleanup() {
  if [ -n "$installed_package" ]; then dpkg -r tallyroot >/dev/null 2>&1 || true; fi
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

installed_package_runs() {
  local deb
  deb=$(ls "$build"/package/tallyroot_*.deb)
  if [ "$(id -u)" -eq 0 ]; then
    dpkg -i "$deb" || return 1
    installed_package=yes
    local program=/usr/bin/tallyroot
    man -w tallyroot || return 1
  else
    # Without root the package is unpacked instead of installed.
    dpkg-deb -x "$deb" "$work/unpacked" || return 1
    local program="$work/unpacked/usr/bin/tallyroot"
  fi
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
check "the installed package runs" installed_package_runs

echo "package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
