#!/usr/bin/env python3
"""Times whole commands side by side: each round runs every command once, in turn, so that all see the
same machine; prints each one's fastest and median wall time, its median user and system time (from
wait4), and its median wall time as a ratio of the first command's.
    bench/paired_runs.py ROUNDS -- COMMAND... [-- COMMAND...]...
A command that must start afresh (an output removed first) can be given as: sh -c "rm -f OUT/*; exec ..."."""
import os
import statistics
import subprocess
import sys
import time


def main():
    if len(sys.argv) < 4 or sys.argv[2] != "--":
        sys.exit(__doc__)
    rounds = int(sys.argv[1])
    commands = []
    for word in sys.argv[2:]:
        if word == "--":
            commands.append([])
        else:
            commands[-1].append(word)
    times = [[] for _ in commands]
    for _ in range(rounds):
        for index, command in enumerate(commands):
            start = time.perf_counter()
            process = subprocess.Popen(command, stdout=subprocess.DEVNULL)
            _, status, usage = os.wait4(process.pid, 0)
            if status != 0:
                print(f"exit status {status}: {' '.join(command)}", file=sys.stderr)
            times[index].append((time.perf_counter() - start, usage.ru_utime, usage.ru_stime))
    first = statistics.median(wall for wall, _, _ in times[0])
    for command, runs in zip(commands, times):
        wall = statistics.median(run[0] for run in runs)
        print(f"{' '.join(command)[:70]:70s}  fastest {min(run[0] for run in runs):.4f}  wall {wall:.4f}  "
              f"user {statistics.median(run[1] for run in runs):.4f}  "
              f"system {statistics.median(run[2] for run in runs):.4f}  × first {wall / first:.3f}")


if __name__ == "__main__":
    main()
