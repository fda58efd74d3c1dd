#!/usr/bin/env python3
"""Makes a tree where large files sit anywhere: FOLDERS folders at random depths (1 to 5 levels)
holding 0 to 40 small files of 100 bytes to 64 KB; about one folder in six also holds a large
file of 8 to 32 MiB, named so that it comes first, in the middle or last among its folder's
files, and now and then a folder holds a large file alone. A read-ahead that follows only the
walk's place in the tree leaves a core idle on such a tree; one bounded by bytes in flight keeps
both busy. About 1.5 GB with 400 folders. TALLYROOT_SCATTERED_DEPTH=1 makes the same folders
and files side by side in DIR (the depth is at most 5 by default).
Usage: make_scattered_tree.py DIR [FOLDERS]"""
import os
import random
import sys

from maker_args import folder_and_count

root, folders = folder_and_count(__doc__, 400)
max_depth = int(os.environ.get("TALLYROOT_SCATTERED_DEPTH", "5"))
random.seed(5)
pool = os.urandom(40 << 20)
paths = [root]
large = 0
for i in range(folders):
    parent = random.choice(paths)
    if parent.count(os.sep) - root.count(os.sep) >= max_depth:
        parent = root
    folder = os.path.join(parent, f"d{i:04d}")
    os.makedirs(folder, exist_ok=True)
    paths.append(folder)
    alone = random.random() < 0.04
    count = 0 if alone else random.randint(0, 40)
    for j in range(count):
        size = random.choice([100, 2000, 9000, 30000, 65000])
        start = random.randint(0, len(pool) - size)
        with open(os.path.join(folder, f"m{j:03d}"), "wb") as f:
            f.write(pool[start:start + size])
    if alone or random.random() < 1 / 6:
        # "a" sorts before the small files, "m020" among them, "z" after them.
        name = random.choice(["a-big.bin", "m020-big.bin", "z-big.bin"])
        size = random.randint(8, 32) << 20
        start = random.randint(0, len(pool) - size)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(pool[start:start + size])
        large += 1
print(f"{folders} folders, {large} large files in {root}")
