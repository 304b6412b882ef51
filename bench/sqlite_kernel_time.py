#!/usr/bin/env python3
"""Where a process of sqlite_shapes_bench spends its time: user and system
CPU, minor page faults and peak RSS of one process per loop and shape, and
the huge pages faulted in meanwhile (thp_fault_alloc of /proc/vmstat, the
whole machine's), each per query; and the CPU a query of the process's
first repetition (its first query takes the memory fresh) against the
median of the later ones, as the benchmark reports them.

    python3 bench/sqlite_kernel_time.py PROGRAM [BEFORE_PROGRAM] [--shapes a,b,...] [--cpus LIST]
                                        [--repetitions N] [--syscalls]

Each loop and shape runs in a process of its own pinned to --cpus, the
bench's 5 queries --repetitions times in a row. --syscalls runs each process
once more under `strace -c -f` and adds its mmap, munmap and madvise calls
per query.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tar_bench_support as support  # noqa: E402

QUERIES = 5  # the bench's iterations


def thp_faults():
    with open("/proc/vmstat") as vmstat:
        for line in vmstat:
            if line.startswith("thp_fault_alloc "):
                return int(line.split()[1])
    return 0


def command(program, cpus, loop, shape, repetitions):
    return ["taskset", "-c", cpus, program, f"--benchmark_filter=^BM_{loop}/{shape}/",
            f"--benchmark_repetitions={repetitions}", "--benchmark_format=json"]


def measure(program, cpus, loop, shape, repetitions):
    before = thp_faults()
    with tempfile.TemporaryFile() as out:
        process = subprocess.Popen(command(program, cpus, loop, shape, repetitions), stdout=out,
                                   stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(process.pid, 0)
        huge = thp_faults() - before
        if status != 0:
            raise RuntimeError(f"{program} {loop}/{shape} failed")
        out.seek(0)
        report = json.load(out)
    cpu = [entry["cpu_time"] for entry in report["benchmarks"] if entry.get("run_type") == "iteration"]
    return usage, huge, cpu[0], statistics.median(cpu[1:])


def syscalls(program, cpus, loop, shape, repetitions):
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "strace")
        subprocess.run(["strace", "-c", "-f", "-o", out] + command(program, cpus, loop, shape, repetitions),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        return support.strace_counts(out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("programs", nargs="+")
    parser.add_argument("--shapes", default="varchar_4k,varchar_0_4k,text_4k,blob_4k,blob_0_4k")
    parser.add_argument("--cpus", default="2")
    parser.add_argument("--repetitions", type=int, default=4)
    parser.add_argument("--syscalls", action="store_true")
    args = parser.parse_args()
    queries = QUERIES * args.repetitions
    print(f"{queries} queries a process, per query; load average {os.getloadavg()[0]:.1f}")
    print("| Shape | loop | CPU ms, first repetition | CPU ms, later (median) | user ms | system ms |"
          " minor faults | huge page faults | peak RSS MB |" + (" mmap / munmap / madvise |" if args.syscalls else ""))
    print("|---|---|---:|---:|---:|---:|---:|---:|---:|" + ("---:|" if args.syscalls else ""))
    for shape in args.shapes.split(","):
        runs = [("typed", args.programs[0], "Typed")]
        runs += [(f"library ({os.path.basename(p)})", p, "Library") for p in args.programs]
        for label, program, loop in runs:
            usage, huge, first, later = measure(program, args.cpus, loop, shape, args.repetitions)
            row = (f"| {shape} | {label} | {first:.1f} | {later:.1f} | {usage.ru_utime * 1000 / queries:.1f}"
                   f" | {usage.ru_stime * 1000 / queries:.1f} | {usage.ru_minflt / queries:.0f} | {huge / queries:.1f}"
                   f" | {usage.ru_maxrss / 1024:.0f} |")
            if args.syscalls:
                counts = syscalls(program, args.cpus, loop, shape, args.repetitions)
                row += " " + " / ".join(f"{counts.get(name, 0) / queries:.1f}" for name in ("mmap", "munmap", "madvise")) + " |"
            print(row, flush=True)


if __name__ == "__main__":
    main()
