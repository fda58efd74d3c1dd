#!/usr/bin/env bash
# Peak memory of a store as the tree grows: the walk keeps only the folders on its current chain,
# so the peak must stay flat from 100,000 to 2,000,000 files. The trees hold empty files (20 a
# folder, three levels of folders), made once and kept in WORKDIR.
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
    python3 - "$tree" "$files" <<'PY'
import os, sys
root, count = sys.argv[1], int(sys.argv[2])
per_folder = 20
side = max(2, round((count / per_folder) ** (1 / 3)) + 1)
made = 0
for a in range(side):
    for b in range(side):
        for c in range(side):
            if made >= count:
                break
            folder = os.path.join(root, f"d{a:03}", f"e{b:03}", f"f{c:03}")
            os.makedirs(folder, exist_ok=True)
            for i in range(min(per_folder, count - made)):
                os.close(os.open(os.path.join(folder, f"file{i:02}.dat"), os.O_CREAT | os.O_WRONLY, 0o644))
                made += 1
PY
    touch "$tree.done"
  fi
  for type in none md5; do
    rm -f "$work/list-$files-$type"
    /usr/bin/time -f "$files files, -checksum $type store: peak %M KB, %e s" \
      "$program" "$tree" -checksum "$type" -store "$work/list-$files-$type" </dev/null
  done
done
