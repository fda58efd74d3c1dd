#!/usr/bin/env bash
# Peak memory of a comparison against lists of 10,000 and 1,000,000 lines: the list is read
# through a window, so the peak must not grow with it. Usage: bench/list_memory.sh TALLYROOT WORKDIR
set -euo pipefail
program=$(realpath "$1")
work=$(realpath -m "$2")/list-memory
rm -rf "$work" && mkdir -p "$work/tree"
for i in $(seq 1 100); do printf '%s' "$i" > "$work/tree/file$i"; done
for lines in 10000 1000000; do
  python3 - "$work/list-$lines" "$lines" <<'PY'
import sys
path, lines = sys.argv[1], int(sys.argv[2])
with open(path, "wb") as f:
    for i in range(lines):
        f.write(f"0*stored{i:08}|{i % 10000}\r\n".encode("utf-16-le"))
PY
  /usr/bin/time -f "$lines-line list: peak %M KB, %e s" "$program" "$work/tree" -checksum none \
    -compare "$work/list-$lines" > "$work/out-$lines.txt"
  echo "  results: $(wc -l < "$work/out-$lines.txt") lines"
done
