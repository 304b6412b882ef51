#!/usr/bin/env python3
"""Rounds of a fetch benchmark program, pinned to the same cores, with the
build from before a change in the same rounds when given.

    python3 bench/fetch_rounds.py PROGRAM [BEFORE_PROGRAM] [--rounds N] [--cpus LIST]
                                  [--filter REGEX] [--peer NAME=OURS ...]

Each round runs every program once (the order alternating between rounds),
each process with --benchmark_repetitions=3 and random interleaving, so that
ours and the peer's loop take turns within the process. A benchmark's figure
in a round is the median of its repetitions, wall and CPU time per query; the
table gives the median of the rounds, and for each pair (--peer PEER=OURS,
names without the "BM_" and "/iterations..." parts) the peer's time over
ours (rows per second: ours / the peer's), by wall and by CPU, as the median
of the rounds' ratios. The load average is printed before each round.
"""
import argparse
import json
import os
import statistics
import subprocess


def run(program, cpus, bench_filter):
    command = ["taskset", "-c", cpus, program, "--benchmark_repetitions=3",
               "--benchmark_enable_random_interleaving=true", "--benchmark_format=json"]
    if bench_filter:
        command.append(f"--benchmark_filter={bench_filter}")
    report = json.loads(subprocess.run(command, capture_output=True, text=True, check=True).stdout)
    times = {}
    for entry in report["benchmarks"]:
        if entry.get("run_type") != "iteration":
            continue
        name = entry["run_name"].removeprefix("BM_").split("/iterations")[0]
        times.setdefault(name, []).append((entry["real_time"], entry["cpu_time"]))
    return {name: (statistics.median(w for w, _ in runs), statistics.median(c for _, c in runs))
            for name, runs in times.items()}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("programs", nargs="+")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--cpus", default="5")
    parser.add_argument("--filter", default="")
    parser.add_argument("--peer", action="append", default=[], help="PEER=OURS")
    args = parser.parse_args()
    labels = ["after", "before"][:len(args.programs)]
    rounds = {label: [] for label in labels}
    for number in range(args.rounds):
        print(f"round {number + 1}: load average {os.getloadavg()[0]:.1f}", flush=True)
        order = list(zip(labels, args.programs))
        for label, program in order if number % 2 == 0 else reversed(order):
            rounds[label].append(run(program, args.cpus, args.filter))
    for label in labels:
        print(f"\n{label}: ms per query, median of {args.rounds} rounds (wall / CPU)")
        for name in rounds[label][0]:
            wall = statistics.median(r[name][0] for r in rounds[label])
            cpu = statistics.median(r[name][1] for r in rounds[label])
            print(f"  {name:32} {wall:8.1f} / {cpu:8.1f}")
        for pair in args.peer:
            peer, ours = pair.split("=")
            walls = [r[peer][0] / r[ours][0] for r in rounds[label]]
            cpus = [r[peer][1] / r[ours][1] for r in rounds[label]]
            print(f"  {ours} / {peer}: {statistics.median(walls):.2f}x wall ({min(walls):.2f}-{max(walls):.2f}),"
                  f" {statistics.median(cpus):.2f}x CPU ({min(cpus):.2f}-{max(cpus):.2f})")


if __name__ == "__main__":
    main()
