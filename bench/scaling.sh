#!/usr/bin/env bash
# How cost grows with the tree: store and compare time and peak memory of Tallyroot and its peers
# (rhash, hashdeep, mtree) at 10,000, 100,000 and 1,000,000 files, page-cached, MD5 everywhere.
# Then the same for one folder of TALLYROOT_WIDE_FOLDER entries (default 1,000,000; 0 leaves it
# out), as the operations store-one-folder and compare-one-folder.
# Writes WORKDIR/scaling.csv and draws it into WORKDIR/scaling.png with gnuplot.
# Usage: bench/scaling.sh TALLYROOT WORKDIR [FILES...]
# Needs: rhash hashdeep mtree-netbsd gnuplot-nox (Debian). The trees (about 2 KB a file, made by
# bench/make_tree.py) are made once and kept in WORKDIR.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
work=$(realpath -m "$2")/scaling
shift 2
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(10000 100000 1000000)
mkdir -p "$work"
csv="$work/scaling.csv"
echo "tool,operation,files,seconds,peak_kb" >"$csv"

# A run that takes longer than this many seconds is stopped and recorded without figures (the
# comparison of one wide folder by some peers grows with the square of its size).
limit=${TALLYROOT_BENCH_LIMIT:-600}

# Runs a command once with the tree's pages cached (after one unmeasured warm-up run of the same
# command) and appends its elapsed time and peak resident memory to the CSV; empty figures for
# a command stopped at the limit.
measure() {
  local tool=$1 operation=$2 files=$3
  shift 3
  local out="$work/out" status=0
  timeout "$limit" bash -c "$*" >/dev/null 2>&1 || status=$?
  if [ "$status" -ne 124 ]; then
    status=0
    timeout "$limit" /usr/bin/time -f "%e %M" -o "$work/time" bash -c "$*" >"$out" 2>&1 ||
      status=$?
  fi
  if [ "$status" -eq 124 ]; then
    echo "$tool,$operation,$files,," | tee -a "$csv"
    echo "  ($tool $operation of $files files: stopped after $limit s)" >&2
    return
  fi
  read -r seconds peak <"$work/time"
  echo "$tool,$operation,$files,$seconds,$peak" | tee -a "$csv"
}

# Stores and compares the tree with every tool; `suffix` names the shape of the tree.
measure_tools() {
  local tree=$1 files=$2 suffix=$3
  local lists="$work/lists-$files$suffix"
  rm -rf "$lists" && mkdir -p "$lists"
  measure tallyroot "store$suffix" "$files" \
    "rm -f $lists/t.txt; $program $tree -store $lists/t.txt </dev/null"
  measure tallyroot "compare$suffix" "$files" "$program $tree -compare $lists/t.txt </dev/null"
  measure rhash "store$suffix" "$files" "rhash -r --md5 $tree > $lists/r.txt"
  measure rhash "compare$suffix" "$files" "rhash -c $lists/r.txt"
  measure hashdeep "store$suffix" "$files" "hashdeep -r -c md5 $tree > $lists/h.txt"
  measure hashdeep "compare$suffix" "$files" "hashdeep -r -c md5 -a -k $lists/h.txt $tree"
  measure mtree "store$suffix" "$files" "mtree -c -K md5digest -p $tree > $lists/m.txt"
  measure mtree "compare$suffix" "$files" "mtree -p $tree -f $lists/m.txt"
}

for files in "${counts[@]}"; do
  tree="$work/tree-$files"
  if [ ! -f "$tree.done" ]; then
    rm -rf "$tree"
    TALLYROOT_TREE_FILE_SIZE=2048 python3 "$here/make_tree.py" "$tree" "$files" >/dev/null
    touch "$tree.done"
  fi
  measure_tools "$tree" "$files" ""
done

wide=${TALLYROOT_WIDE_FOLDER:-1000000}
if [ "$wide" -gt 0 ]; then
  tree="$work/one-folder-$wide"
  if [ ! -f "$tree.done" ]; then
    rm -rf "$tree"
    python3 "$here/make_wide_folder.py" "$tree" "$wide"
    touch "$tree.done"
  fi
  measure_tools "$tree" "$wide" "-one-folder"
fi

"$here/plot_scaling.sh" "$csv" "$work/scaling.png"
echo "wrote $csv and $work/scaling.png"
