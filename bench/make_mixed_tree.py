#!/usr/bin/env python3
"""Makes a tree of mixed shape: FOLDERS folders side by side, every other one holding a single
large file of 20, 40 or 60 MiB, the others 1 to 200 small files of 100 bytes to 200 KB. A walk
that reads ahead only inside the folder it is in keeps one core busy on each large file; one
that reads on into the next folders keeps them all busy. About 0.9 GB with 40 folders.
Usage: make_mixed_tree.py DIR [FOLDERS]"""
import os
import random
import sys

from maker_args import folder_and_count

root, folders = folder_and_count(__doc__, 40)
random.seed(3)
pool = os.urandom(64 << 20)
for i in range(folders):
    folder = os.path.join(root, f"d{i:03d}")
    os.makedirs(folder, exist_ok=True)
    if i % 2 == 0:
        size = random.choice([20, 40, 60]) << 20
        with open(os.path.join(folder, "big.bin"), "wb") as f:
            # Random content that differs from one large file to the next.
            offset = random.randint(0, 1 << 20)
            f.write(pool[offset:] + pool[:offset] if size == len(pool) else (pool * 2)[offset:offset + size])
    else:
        for j in range(random.randint(1, 200)):
            size = random.choice([100, 4000, 30000, 200000])
            start = random.randint(0, len(pool) - size)
            with open(os.path.join(folder, f"f{j:03d}"), "wb") as f:
                f.write(pool[start:start + size])
print(f"{folders} folders in {root}")
