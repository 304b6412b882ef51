#!/usr/bin/env python3
"""The wall time of a one-shot backup of one table whose dump costs nothing
(startup_callgrind.py's stand-in dump writes one INSERT line): what the
program adds around a dump, its start-up and its end, where other start-up
work may overlap on a second core. Interleaved rounds, each program pinned to
the same cores; the median and quartiles per program, with the load.

Usage: bench/startup_wall.py BUILD_DIR ROUNDS CPUS PROGRAM [PROGRAM ...]
"""
import os
import shutil
import statistics
import subprocess
import sys
import time

import backup_bench
import startup_callgrind


def main():
    build = os.path.abspath(sys.argv[1])
    rounds, cpus = int(sys.argv[2]), sys.argv[3]
    programs = [os.path.abspath(p) for p in sys.argv[4:]]
    env = backup_bench.server(build)
    backup_bench.make_table(env, "zákazníci", 2000000)
    root = os.path.join(build, "bench", "startup-wall")
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    dump = os.path.join(root, "stand-in-dump")
    with open(dump, "w") as f:
        f.write(startup_callgrind.STAND_IN_DUMP)
    os.chmod(dump, 0o755)
    runs = []
    for n, program in enumerate(programs):
        zips, bindir, program_env = backup_bench.install_program(build, os.path.join(root, str(n)), env,
                                                                 backup_bench.DATABASE, program, dump)
        runs.append((zips, ["taskset", "-c", cpus, os.path.join(bindir, "vorbex05")], program_env))
    times = [[] for _ in programs]
    loads = []
    for r in range(rounds):
        loads.append(os.getloadavg()[0])
        for n in range(len(programs)) if r % 2 == 0 else reversed(range(len(programs))):
            zips, command, program_env = runs[n]
            shutil.rmtree(zips)
            os.makedirs(zips)
            start = time.monotonic()
            subprocess.run(command, env=program_env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            times[n].append(time.monotonic() - start)
    print(f"{rounds} rounds on cores {cpus}, load average {min(loads):.1f}-{max(loads):.1f}")
    for program, t in zip(programs, times):
        q = statistics.quantiles(t, n=4)
        print(f"{program}: median {statistics.median(t) * 1000:.1f} ms (quartiles {q[0] * 1000:.1f}-{q[2] * 1000:.1f})")


if __name__ == "__main__":
    main()
