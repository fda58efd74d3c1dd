#!/usr/bin/env bash
# A store from a cold page cache against the two bounds it can hope for: the same store with
# every page cached (the digest's own speed), and a parallel read of the same files from a cold
# cache (what the disk gives to eight readers at once). Each run evicts the tree's pages, times
# a store, evicts again and times the parallel read, so both sides see the machine in the same
# state; then the cached stores. Prints the medians and the ratio
#   cold store / max(cached store, cold parallel read)
# for md5 and crc. The pages are evicted per file (bench/evict_cache.py, posix_fadvise
# DONTNEED), which works without privileges, also in a container that refuses drop_caches.
# The tree must lie on a disk-backed file system: on tmpfs every read is a cached one.
# Usage: bench/cold_cache.sh TALLYROOT_BINARY WORKDIR [RUNS]   (RUNS: default 5)
# TREE_FILES sets the size of a tree made anew (default 100000 files, about 1 GB);
# CHECKSUMS the types measured (default "md5 crc").
set -euo pipefail
program=$(realpath "$1")
work=$(realpath -m "$2")
runs=${3:-5}
here=$(dirname "$(realpath "$0")")
mkdir -p "$work"
tree="$work/tree"
[ -d "$tree" ] || python3 "$here/make_tree.py" "$tree" "${TREE_FILES:-100000}"
list="$work/cold.lst"

echo "program: $program"
echo "tree: $tree ($(find "$tree" -type f | wc -l) files, $(du -sh "$tree" | cut -f1))"
df -T "$tree" | tail -1 | awk '{print "file system: " $2 " on " $1}'
if [ "$(df --output=fstype "$tree" | tail -1)" = tmpfs ]; then
  echo "the tree is on tmpfs: its pages cannot be evicted; take a WORKDIR on a disk" >&2
  exit 1
fi

evict() { python3 "$here/evict_cache.py" "$tree"; }

# Bytes of the files of the tree's first top folder that are in the page cache (fincore,
# util-linux).
resident_sample() {
  local first
  first=$(find "$tree" -mindepth 1 -maxdepth 1 -type d | sort | head -1)
  find "$first" -type f -print0 | xargs -0 fincore --bytes --noheadings --output RES |
    awk '{s += $1} END {print s + 0}'
}

seconds() {  # runs the command, prints its wall time in seconds
  local start=$EPOCHREALTIME
  "$@" >/dev/null
  echo "$EPOCHREALTIME - $start" | bc -l
}

store() {  # checksum type
  rm -f "$list"
  "$program" "$tree" -checksum "$1" -store "$list"
}

parallel_read() {
  find "$tree" -type f -print0 | xargs -0 -P8 cat >/dev/null
}

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

if command -v fincore >/dev/null; then
  parallel_read
  before=$(resident_sample)
  evict
  echo "eviction check: of the files in the first top folder, $before bytes cached before, $(resident_sample) after"
fi

read -r -a checksums <<<"${CHECKSUMS:-md5 crc}"
declare -A cold cached
reads=()
for ((run = 1; run <= runs; ++run)); do
  for type in "${checksums[@]}"; do
    evict
    cold[$type]+="$(seconds store "$type") "
  done
  evict
  reads+=("$(seconds parallel_read)")
  echo "run $run of $runs done" >&2
done
parallel_read  # pages everything in again
for type in "${checksums[@]}"; do
  store "$type" >/dev/null  # warm-up
  for ((run = 1; run <= runs; ++run)); do cached[$type]+="$(seconds store "$type") "; done
done
rm -f "$list"

read_median=$(printf '%s\n' "${reads[@]}" | median)
echo "cold parallel read, find $tree -type f -print0 | xargs -0 -P8 cat > /dev/null:"
echo "  runs: ${reads[*]}"
printf '  median %.3f s\n' "$read_median"
for type in "${checksums[@]}"; do
  cold_median=$(tr ' ' '\n' <<<"${cold[$type]}" | grep . | median)
  cached_median=$(tr ' ' '\n' <<<"${cached[$type]}" | grep . | median)
  echo "$type: $program $tree -checksum $type -store LIST"
  echo "  cold runs: ${cold[$type]}"
  echo "  cached runs: ${cached[$type]}"
  awk -v c="$cold_median" -v w="$cached_median" -v r="$read_median" 'BEGIN {
    bound = w > r ? w : r
    printf "  median cold %.3f s, cached %.3f s; cold / max(cached, cold read) = %.3f (goal <= 1.2)\n",
      c, w, c / bound
  }'
done
