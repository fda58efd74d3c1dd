#!/usr/bin/env bash
# Builds the Windows packages of Tallyroot.exe (the `windows` preset must be configured): the
# zip and the MSI installer. Checks what the zip holds and the MSI's version and codes, then,
# under Wine in a prefix of its own, installs the MSI quietly, runs the installed program by
# its name from a new command prompt (found through the PATH the installer extended), and
# uninstalls it: the program and its PATH entry must be gone.
# Prints one line per check and, at the end, "installer: N passed, N failed"; exits non-zero
# when a check failed.
set -uo pipefail
cd "$(dirname "$0")/.."

build=build/windows
version=$(sed -nE 's/^project\(Tallyroot VERSION ([0-9.]+) .*/\1/p' CMakeLists.txt)
package="Tallyroot-$version-x64"
msi="$build/$package.msi"
zip="$build/$package.zip"
work=$(mktemp -d)
export WINEPREFIX="$PWD/$build/wine-installer-prefix"
export WINEDEBUG=-all
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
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

build_packages() {
  cmake --build "$build" --target tallyroot_zip tallyroot_msi -j2 && test -f "$msi" && test -f "$zip"
}

zip_holds_program_readme_licence() {
  local listing
  listing=$(cd "$work" && cmake -E tar tf "$OLDPWD/$zip") || return 1
  echo "$listing"
  for file in Tallyroot.exe README.md LICENCE.txt; do
    grep -qx "$package/$file" <<<"$listing" || return 1
  done
}

# The MSI's Property table: the project's version, a product code and the fixed upgrade code.
msi_carries_version_and_codes() {
  local properties
  properties=$(msiinfo export "$msi" Property) || return 1
  echo "$properties"
  grep -qP "^ProductVersion\t$version\r?$" <<<"$properties" &&
    grep -qP '^ProductCode\t\{[0-9A-F-]{36}\}\r?$' <<<"$properties" &&
    grep -qP '^UpgradeCode\t\{3A9C6E51-7D24-4B8F-A1E0-5C2D9F74B613\}\r?$' <<<"$properties"
}

installed="$WINEPREFIX/drive_c/Program Files/Tallyroot/Tallyroot.exe"
environment_key='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'

prepare_prefix() {
  rm -rf "$WINEPREFIX"
  wineboot --init </dev/null && wineserver -w
}

install_quietly() {
  wine msiexec /i "$(winepath -w "$msi")" /qn </dev/null && wineserver -w && test -f "$installed"
}

system_path() {
  wine reg query "$environment_key" /v PATH </dev/null
}

path_names_the_program_folder() {
  system_path | grep -qi 'C:\\Program Files\\Tallyroot'
}

# A new command prompt, started after the installation, finds the program by its name.
runs_by_name_from_a_new_prompt() {
  local out
  out=$(wine cmd /c "Tallyroot /version" </dev/null 2>&1 | tr -d '\r')
  echo "$out"
  grep -q "$version" <<<"$out"
}

uninstall_quietly() {
  wine msiexec /x "$(winepath -w "$msi")" /qn </dev/null && wineserver -w && test ! -e "$installed"
}

path_entry_removed() {
  ! path_names_the_program_folder
}

check "zip and MSI build" build_packages
check "zip holds Tallyroot.exe, README.md and LICENCE.txt" zip_holds_program_readme_licence
check "MSI carries the project version, a product code and the upgrade code" \
  msi_carries_version_and_codes
check "a fresh Wine prefix" prepare_prefix
check "msiexec /i /qn installs Tallyroot.exe under Program Files" install_quietly
check "the system PATH names the program's folder" path_names_the_program_folder
check "a new cmd runs Tallyroot by name" runs_by_name_from_a_new_prompt
check "msiexec /x /qn removes the program" uninstall_quietly
check "the PATH entry is gone" path_entry_removed

echo "installer: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
