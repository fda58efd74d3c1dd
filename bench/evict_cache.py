#!/usr/bin/env python3
"""Drops the page-cache pages of every file below DIR (posix_fadvise DONTNEED), so that the
next run reads them from the disk. Usage: evict_cache.py DIR"""
import os
import sys

for folder, _, files in os.walk(sys.argv[1]):
    for name in files:
        path = os.path.join(folder, name)
        try:
            fd = os.open(path, os.O_RDONLY)
        except OSError:
            continue
        try:
            os.fdatasync(fd)
            os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
        finally:
            os.close(fd)
