#!/usr/bin/env python3
"""Makes a benchmark tree: FILES files of random content, 20 files a folder, 3 levels of
folders, sizes mostly under 16 KiB (about 10 KB on average, so 100,000 files make about 1 GB).
Usage: make_tree.py DIR [FILES]
With TALLYROOT_TREE_FILE_SIZE=N set, file sizes are spread evenly from 0 to 2N bytes instead;
with TALLYROOT_TREE_EMPTY=1 every file is empty (for measuring memory, not reading)."""
import os
import random
import sys

from maker_args import folder_and_count

root, count = folder_and_count(__doc__, 100000)
random.seed(1)
pool = os.urandom(1 << 20)
made = 0
average = int(os.environ.get("TALLYROOT_TREE_FILE_SIZE", "0"))
empty = os.environ.get("TALLYROOT_TREE_EMPTY") == "1"
per_folder = 20
folders_per_level = max(2, round((count / per_folder) ** (1 / 3)) + 1)
for a in range(folders_per_level):
    for b in range(folders_per_level):
        for c in range(folders_per_level):
            if made >= count:
                break
            folder = os.path.join(root, f"d{a:03}", f"e{b:03}", f"f{c:03}")
            os.makedirs(folder, exist_ok=True)
            for i in range(per_folder):
                if made >= count:
                    break
                # Mostly small files, now and then a larger one.
                if empty:
                    size = 0
                elif average > 0:
                    size = random.randint(0, 2 * average)
                else:
                    size = random.randint(0, 16383) if random.random() < 0.95 else random.randint(16384, 65536)
                start = random.randint(0, len(pool) - size)
                with open(os.path.join(folder, f"file{i:02}.dat"), "wb") as f:
                    f.write(pool[start:start + size])
                made += 1
print(f"{made} files in {root}")
