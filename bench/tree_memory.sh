#!/usr/bin/env bash
# Peak memory of a store as the tree grows: the walk keeps only the folders on its current chain,
# so the peak must stay flat from 100,000 to 2,000,000 files. The trees hold empty files (20 a
# folder, three levels of folders, bench/make_tree.py), made once and kept in WORKDIR.
# Usage: bench/tree_memory.sh TALLYROOT WORKDIR [FILES...]   (default: 100000 2000000)
set -euo pipefail
program=$(realpath "$1")
work=$(realpath -m "$2")/tree-memory
shift 2
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(100000 2000000)
mkdir -p "$work"
for files in "${counts[@]}"; do
  tree="$work/tree-$files"
  if [ ! -f "$tree.done" ]; then
    rm -rf "$tree"
    TALLYROOT_TREE_EMPTY=1 python3 "$(dirname "$0")/make_tree.py" "$tree" "$files" >/dev/null
    touch "$tree.done"
  fi
  for type in none md5; do
    rm -f "$work/list-$files-$type"
    /usr/bin/time -f "$files files, -checksum $type store: peak %M KB, %e s" \
      "$program" "$tree" -checksum "$type" -store "$work/list-$files-$type" </dev/null
  done
done
