#!/usr/bin/env python3
"""arctool add of many small files against zip -qr -6 of their folder, by CPU
time beside wall time: interleaved rounds (ours, zip -qr, [before], the
shell alone), each pinned to the same core; medians. `true` with the same
names is the shell's own cost of expanding and handing them over, which our
run pays and zip -qr does not. With BEFORE_BUILD (the build before a change),
its arctool takes its turn too and the two archives are compared with cmp.

Usage: bench/arctool_add_cpu_bench.py BUILD [FILES] [ROUNDS] [CPU] [BEFORE_BUILD]
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import backup_bench  # noqa: E402


def main():
    arctool = os.path.join(os.path.abspath(sys.argv[1]), "tools", "arctool", "arctool")
    files = int(sys.argv[2]) if len(sys.argv) > 2 else 50000
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    cpu = sys.argv[4] if len(sys.argv) > 4 else "6"
    before = os.path.join(os.path.abspath(sys.argv[5]), "tools", "arctool", "arctool") if len(sys.argv) > 5 else None
    root = tempfile.mkdtemp(prefix="vx-add-cpu.")
    try:
        folder = os.path.join(root, "f")
        os.makedirs(folder)
        for i in range(files):
            with open(os.path.join(folder, f"file_{i}.txt"), "w") as f:
                f.write(f"řádek {i} " * 10)
        cases = {"arctool add": f"rm -f ../ours.zip && taskset -c {cpu} {arctool} add ../ours.zip file_*",
                 "zip -qr -6": f"rm -f ../zip.zip && taskset -c {cpu} zip -qr -6 ../zip.zip ."}
        if before:
            cases["arctool add, before"] = f"rm -f ../before.zip && taskset -c {cpu} {before} add ../before.zip file_*"
        cases["true (names), the shell"] = f"taskset -c {cpu} true file_*"
        results = {name: [] for name in cases}
        loads = []
        for _ in range(rounds):
            loads.append(os.getloadavg()[0])
            for name, command in cases.items():
                results[name].append(backup_bench.measure(command, folder))
        print(f"{files} files, {rounds} interleaved rounds, pinned to core {cpu}, "
              f"load average {statistics.median(loads):.1f} (median at the rounds' starts)")
        print(f"{'':26} {'wall s':>8} {'CPU s':>8}")
        for name, runs in results.items():
            print(f"{name:26} {statistics.median(r[0] for r in runs):8.2f} {statistics.median(r[1] for r in runs):8.2f}")
        ours, peer = results["arctool add"], results["zip -qr -6"]
        print(f"{'ours / zip -qr (CPU)':26} {'':8} {statistics.median(a[1] / b[1] for a, b in zip(ours, peer)):8.2f}")
        sizes = {n: os.path.getsize(os.path.join(root, n)) for n in ("ours.zip", "zip.zip")}
        print("archive bytes: " + ", ".join(f"{k} {v}" for k, v in sizes.items()))
        if before:
            same = subprocess.run(["cmp", os.path.join(root, "ours.zip"), os.path.join(root, "before.zip")]).returncode
            print("cmp ours before: " + ("identical" if same == 0 else "DIFFERENT"))
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
