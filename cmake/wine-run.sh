#!/bin/sh
# Runs a Windows program under Wine: wine-run.sh PROGRAM.exe [ARGUMENT...]
#
# WINEPREFIX names the prefix (made on first use); WINEDEBUG defaults to -all. Wine's server
# and its helper processes inherit the standard handles of the process that starts them, so a
# caller that reads the program's output through a pipe would wait for them to exit too. This
# script therefore starts the server itself, detached from every caller's output, and lets a
# first run start the helper processes before the program runs. The server stays for ten
# minutes after its last program; `wineserver -k` with the same WINEPREFIX ends it at once.
# A server that ends as a program starts makes that program exit with status 1 and no output,
# so the delay is long enough for any pause between the programs of a test run.
set -e
: "${WINEPREFIX:?WINEPREFIX must name the Wine prefix to use}"
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"

mkdir -p "$(dirname "$WINEPREFIX")"
{
  # One caller at a time prepares the prefix and the server (ctest runs tests in parallel).
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot --init </dev/null >/dev/null 2>&1 9>&-
    wineserver -w </dev/null >/dev/null 2>&1 9>&-
  fi
  # The lock must not live on in the server: every command here closes it for its children.
  if wineserver -p600 </dev/null >/dev/null 2>&1 9>&-; then
    # A new server: its helper processes start now, with nobody's output to hold.
    wineboot </dev/null >/dev/null 2>&1 9>&-
  fi
} 9>"$WINEPREFIX.lock"

exec wine "$@"
