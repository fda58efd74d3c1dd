#!/usr/bin/env bash
# Peak memory of a store (-checksum none and md5) and of a compare of one folder of ENTRIES
# small files (default 1,000,000): a folder's names must all be held to be sorted, so this is
# where the walk's memory per entry shows. The folder is made once and kept in WORKDIR.
# Usage: bench/wide_folder_memory.sh TALLYROOT WORKDIR [ENTRIES]
set -euo pipefail
program=$(realpath "$1")
work=$(realpath -m "$2")/wide-folder-memory
entries=${3:-1000000}
mkdir -p "$work"
tree="$work/wide-$entries"
if [ ! -f "$tree.done" ]; then
  rm -rf "$tree"
  python3 "$(dirname "$0")/make_wide_folder.py" "$tree" "$entries"
  touch "$tree.done"
fi
for type in none md5; do
  rm -f "$work/list-$type"
  /usr/bin/time -f "$entries entries, -checksum $type store: exit %x, peak %M KB, %e s" \
    "$program" "$tree" -checksum "$type" -store "$work/list-$type" </dev/null >/dev/null
done
/usr/bin/time -f "$entries entries, md5 compare: exit %x, peak %M KB, %e s" \
  "$program" "$tree" -compare "$work/list-md5" </dev/null >/dev/null
