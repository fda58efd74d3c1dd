#!/usr/bin/env python3
"""Makes one folder of ENTRIES small files (default 1,000,000), named file0000000 on, each
holding its own number. Usage: make_wide_folder.py DIR [ENTRIES]"""
import os
import sys

from maker_args import folder_and_count

top, count = folder_and_count(__doc__, 1000000)
os.makedirs(top)
fd = os.open(top, os.O_RDONLY)
for i in range(count):
    f = os.open(f"file{i:07}", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd)
    os.write(f, str(i).encode())
    os.close(f)
os.close(fd)
