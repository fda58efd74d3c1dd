#!/usr/bin/env python3
"""Times shell commands in turn, one run of each a round, so that a machine shared with others
slows every command alike; prints each command's median, its minimum and the ratio of its
median to the first command's. One unmeasured run of each comes first (warm caches).
Usage: bench/interleave.py ROUNDS COMMAND..."""
import statistics
import subprocess
import sys
import time


def run(command):
    subprocess.run(command, shell=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


rounds = int(sys.argv[1])
commands = sys.argv[2:]
times = [[] for _ in commands]
for command in commands:
    run(command)
for _ in range(rounds):
    for i, command in enumerate(commands):
        start = time.perf_counter()
        run(command)
        times[i].append(time.perf_counter() - start)
first = statistics.median(times[0])
for command, runs in zip(commands, times):
    median = statistics.median(runs)
    print(f"{median * 1000:8.1f} ms  ratio/first {median / first:.3f}  "
          f"min {min(runs) * 1000:.0f}  {command}")
