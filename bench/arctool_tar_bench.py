#!/usr/bin/env python3
"""arctool on tar archives of many small members against GNU tar as a user
runs it: extract of a .tar and of a .tgz (`tar -xf A -C DIR`), add of the
files to a new .tar with the same names on both command lines (`tar -cf`).
Interleaved rounds (each starting the list at another command, after a
sync), every command pinned to the same core; medians of wall,
CPU (user + system) and peak RSS, and ours / tar by CPU (median of the
rounds' ratios). With BEFORE_BUILD (the build before a change) its arctool
takes its turn too and the .tar both add write is compared with cmp. Then one
traced run of each command counts its system calls (strace -c -f).

Usage: bench/arctool_tar_bench.py BUILD [MEMBERS] [ROUNDS] [CPU] [BEFORE_BUILD]
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import backup_bench  # noqa: E402


def arctool_of(build):
    return os.path.join(os.path.abspath(build), "tools", "arctool", "arctool")


def syscalls(command, cwd):
    """Total system calls of one traced run, and the four most made."""
    trace = os.path.join(cwd, "..", "strace.txt")
    subprocess.run(["bash", "-c", f"strace -c -f -o {trace} bash -c '{command}'"], cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    rows = []
    with open(trace) as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 5 and parts[0][0].isdigit() and parts[-1] != "total":
                rows.append((int(parts[3]), parts[-1]))
    rows.sort(reverse=True)
    return sum(n for n, _ in rows), ", ".join(f"{name} {n}" for n, name in rows[:4])


def main():
    ours = arctool_of(sys.argv[1])
    members = int(sys.argv[2]) if len(sys.argv) > 2 else 50000
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    cpu = sys.argv[4] if len(sys.argv) > 4 else "6"
    before = arctool_of(sys.argv[5]) if len(sys.argv) > 5 else None
    root = tempfile.mkdtemp(prefix="vx-tar-bench.")
    try:
        src = os.path.join(root, "src")
        for i in range(members):
            folder = os.path.join(src, f"d{i % 50:02d}")
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, f"f{i:05d}.txt"), "w") as f:
                f.write(f"member {i}\n" * 3)
        pin = f"taskset -c {cpu}"
        out = os.path.join(root, "out")

        def fresh(folder):
            shutil.rmtree(folder, ignore_errors=True)
            os.makedirs(folder)
        subprocess.run(f"tar -cf ../m.tar . && tar -czf ../m.tgz .", shell=True, cwd=src, check=True)
        # Each extraction into a fresh folder ../out, made before and removed
        # after it is measured.
        programs = {"arctool": ours, "tar": "tar"}
        if before:
            programs["arctool, before"] = before
        cases = {}
        for kind in ("tar", "tgz"):
            for name, program in programs.items():
                cases[(f"extract .{kind}", name)] = (f"{pin} tar -xf ../m.{kind} -C ../out" if name == "tar" else
                                                    f"{pin} {program} extract ../m.{kind} ../out >/dev/null")
        names = "d*/*"
        for name, program in programs.items():
            tar = f"../add-{name.replace(', ', '-')}.tar"
            command = f"{pin} tar -cf {tar} {names}" if name == "tar" else f"{pin} {program} add {tar} {names}"
            cases[("add .tar", name)] = f"rm -f {tar} && {command} >/dev/null"
        results = {key: [] for key in cases}
        loads = []
        keys = list(cases)
        for r in range(rounds):
            loads.append(os.getloadavg()[0])
            # Each round starts the list at another command, and what the
            # command before wrote is synced first, so that none pays for
            # another's writing back.
            for key in keys[r % len(keys):] + keys[:r % len(keys)]:
                fresh(out)
                os.sync()
                results[key].append(backup_bench.measure(cases[key], src))
        print(f"{members} members in 50 folders, {rounds} interleaved rounds, pinned to core {cpu}, "
              f"load average {statistics.median(loads):.1f} (median at the rounds' starts: "
              f"{', '.join(f'{x:.1f}' for x in loads)})")
        print(f"{'':28} {'wall s':>7} {'CPU s':>7} {'RSS MB':>7} {'/ tar CPU':>9}  CPU per round")
        for (task, name), runs in results.items():
            peer = results[(task, "tar")]
            ratio = statistics.median(a[1] / b[1] for a, b in zip(runs, peer))
            print(f"{task + ', ' + name:28} {statistics.median(r[0] for r in runs):7.2f} "
                  f"{statistics.median(r[1] for r in runs):7.2f} {statistics.median(r[2] for r in runs):7.1f} "
                  f"{ratio:9.2f}  {' '.join(f'{r[1]:.2f}' for r in runs)}")
        if before:
            same = subprocess.run(["cmp", os.path.join(root, "add-arctool.tar"),
                                   os.path.join(root, "add-arctool-before.tar")]).returncode
            print("cmp of the .tar add wrote, ours and before: " + ("identical" if same == 0 else "DIFFERENT"))
        print("system calls of one traced run (all, the four most made):")
        for key, command in cases.items():
            fresh(out)
            total, top = syscalls(command.replace(pin + " ", ""), src)
            print(f"  {key[0] + ', ' + key[1]:28} {total:8d}  {top}")
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
