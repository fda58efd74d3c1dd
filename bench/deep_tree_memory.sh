#!/usr/bin/env bash
# Peak memory and time of a store and a compare as the tree gets deeper: LEVELS nested folders
# named "d" and one small file in the deepest, made once and kept in WORKDIR. 16,000 levels is
# about the deepest the path limit of 32,767 units allows (31,999 units of relative path).
# Usage: bench/deep_tree_memory.sh TALLYROOT WORKDIR [LEVELS...]   (default: 500 2000 4000 16000)
set -euo pipefail
program=$(realpath "$1")
work=$(realpath -m "$2")/deep-tree-memory
shift 2
levels=("$@")
[ ${#levels[@]} -gt 0 ] || levels=(500 2000 4000 16000)
mkdir -p "$work"
for depth in "${levels[@]}"; do
  tree="$work/tree-$depth"
  if [ ! -f "$tree.done" ]; then
    rm -rf "$tree"
    # Made through descriptors: shell tools fail on paths beyond PATH_MAX.
    python3 - "$tree" "$depth" <<'PY'
import os, sys
top, levels = sys.argv[1], int(sys.argv[2])
os.makedirs(top)
fd = os.open(top, os.O_RDONLY)
for _ in range(levels):
    os.mkdir("d", 0o755, dir_fd=fd)
    inner = os.open("d", os.O_RDONLY, dir_fd=fd)
    os.close(fd)
    fd = inner
f = os.open("f", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd)
os.write(f, b"abc")
os.close(f)
os.close(fd)
PY
    touch "$tree.done"
  fi
  list="$work/list-$depth"
  rm -f "$list"
  /usr/bin/time -f "$depth levels, store: exit %x, peak %M KB, %e s" \
    "$program" "$tree" -store "$list" </dev/null >/dev/null
  /usr/bin/time -f "$depth levels, compare: exit %x, peak %M KB, %e s" \
    "$program" "$tree" -compare "$list" </dev/null >/dev/null
  rm -f "$list"
done
