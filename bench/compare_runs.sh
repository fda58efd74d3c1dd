#!/usr/bin/env bash
# Whole-run comparisons of Tallyroot with other tools on this machine, page-cached, each pair
# run in turn in one session with hyperfine (medians of several runs). Prints the commands and
# the ratios. ONE_THREAD names the benchmark build of the program whose walk digests every
# file itself (bench/tools/one_thread_main.cc).
# Usage: bench/compare_runs.sh TALLYROOT_BINARY WORKDIR [ONE_THREAD_BINARY]
set -euo pipefail
program=$(realpath "$1")
work=$(realpath -m "$2")
one=${3:+$(realpath "$3")}
mkdir -p "$work"
tree="$work/tree"
[ -d "$tree" ] || python3 "$(dirname "$0")/make_tree.py" "$tree" 100000
big="$work/big.bin"
mixed="$work/mixed"
[ -d "$mixed" ] || python3 "$(dirname "$0")/make_mixed_tree.py" "$mixed" 40
[ -f "$big" ] || head -c 2G /dev/urandom > "$big"
# Page the data in.
cat "$big" > /dev/null
find "$tree" "$mixed" -type f -print0 | xargs -0 cat > /dev/null

ratio() {  # hyperfine export, index a, index b
  python3 - "$1" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
a, b = r[0], r[1]
print(f"  {a['command']}: median {a['median']:.3f} s")
print(f"  {b['command']}: median {b['median']:.3f} s")
print(f"  ratio first/second: {a['median'] / b['median']:.3f}")
PY
}

compare() {  # label, command a, command b, [prepare]
  local label=$1 a=$2 b=$3 prepare=${4:-true}
  echo "== $label"
  hyperfine -N --warmup 1 --runs "${RUNS:-5}" --prepare "$prepare" --export-json "$work/h.json" "$a" "$b" >/dev/null 2>&1 ||
    hyperfine --warmup 1 --runs "${RUNS:-5}" --prepare "$prepare" --export-json "$work/h.json" "$a" "$b" >/dev/null
  ratio "$work/h.json"
}

compare "md5 of one 2 GiB file" "$program $big -checksum md5" "openssl md5 $big"
compare "sorted walk, -checksum none, redirected to a file" "sh -c '$program $tree -checksum none > $work/out.txt'" "du -s $tree"
rm -f "$work/none.lst" "$work/md5.lst"
"$program" "$tree" -checksum none -store "$work/none.lst" >/dev/null
"$program" "$tree" -store "$work/md5.lst" >/dev/null
compare "none: compare against its own list / store" \
  "sh -c '$program $tree -checksum none -compare $work/none.lst > /dev/null'" \
  "sh -c 'rm -f $work/s.lst; $program $tree -checksum none -store $work/s.lst > /dev/null'"
compare "md5: compare / store" \
  "sh -c '$program $tree -compare $work/md5.lst > /dev/null'" \
  "sh -c 'rm -f $work/s.lst; $program $tree -store $work/s.lst > /dev/null'"
(cd "$tree" && hashdeep -r -c md5 . > "$work/hashdeep.txt" 2>/dev/null)
(cd "$tree" && find . -type f -print0 | xargs -0 md5sum > "$work/md5sum.txt")
compare "md5 compare / hashdeep -a -k" \
  "sh -c '$program $tree -compare $work/md5.lst > /dev/null'" \
  "sh -c 'cd $tree && hashdeep -r -c md5 -a -k $work/hashdeep.txt . > /dev/null'"
compare "md5 compare / md5sum -c" \
  "sh -c '$program $tree -compare $work/md5.lst > /dev/null'" \
  "sh -c 'cd $tree && md5sum -c --quiet $work/md5sum.txt > /dev/null'"

rm -f "$work/none.lst" "$work/md5.lst"
compare "md5, store a list / rhash -r --md5" \
  "sh -c 'rm -f $work/s.lst; $program $tree -store $work/s.lst'" "rhash -r --md5 -o /dev/null $tree"
compare "md5, store a list / find | xargs -P2 md5sum" \
  "sh -c 'rm -f $work/s.lst; $program $tree -store $work/s.lst'" \
  "sh -c 'find $tree -type f -print0 | xargs -0 -P2 md5sum > /dev/null'"
compare "md5, store a list / mtree -c -K md5digest" \
  "sh -c 'rm -f $work/s.lst; $program $tree -store $work/s.lst'" "sh -c 'mtree -c -K md5digest -p $tree > /dev/null'"
compare "md5, store a list / hashdeep -r -c md5" \
  "sh -c 'rm -f $work/s.lst; $program $tree -store $work/s.lst'" "sh -c 'hashdeep -r -c md5 $tree > /dev/null'"
compare "crc, store a list / rhash -r --crc32" \
  "sh -c 'rm -f $work/s.lst; $program $tree -checksum crc -store $work/s.lst'" "rhash -r --crc32 -o /dev/null $tree"
compare "crc of one 2 GiB file / cksum -a crc" "$program $big -checksum crc" "cksum -a crc $big"
compare "crc of one 2 GiB file / cat (the read alone)" "$program $big -checksum crc" "sh -c 'cat $big > /dev/null'"
compare "md5, store a list of the mixed tree / rhash -r --md5" \
  "sh -c 'rm -f $work/s.lst; $program $mixed -store $work/s.lst'" "rhash -r --md5 -o /dev/null $mixed"
if [ -n "$one" ]; then
  compare "md5, store a list: parallel / one-thread" \
    "sh -c 'rm -f $work/s.lst; $program $tree -store $work/s.lst'" \
    "sh -c 'rm -f $work/s.lst; $one $tree -store $work/s.lst'"
  compare "md5, store a list of the mixed tree: parallel / one-thread" \
    "sh -c 'rm -f $work/s.lst; $program $mixed -store $work/s.lst'" \
    "sh -c 'rm -f $work/s.lst; $one $mixed -store $work/s.lst'"
  evict="python3 $(dirname "$(realpath "$0")")/evict_cache.py $tree"
  RUNS=3 compare "md5, store a list, pages evicted first: parallel / one-thread" \
    "sh -c 'rm -f $work/s.lst; $program $tree -store $work/s.lst'" \
    "sh -c 'rm -f $work/s.lst; $one $tree -store $work/s.lst'" "$evict"
fi
