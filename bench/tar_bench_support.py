"""What the two tar benchmarks share: a tree of many small files, commands run
in interleaved rounds pinned to one core and measured by GNU time (wall, user
+ system CPU and the peak RSS of the program itself), a table of medians with
ours / tar by CPU, and system calls counted in one traced run."""
import os
import shutil
import statistics
import subprocess
import tempfile


def make_tree(root, members):
    """MEMBERS files of about 30 bytes in 50 folders under root/src."""
    src = os.path.join(root, "src")
    for i in range(members):
        folder = os.path.join(src, f"d{i % 50:02d}")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, f"f{i:05d}.txt"), "w") as f:
            f.write(f"member {i}\n" * 3)
    return src


def measure(command, cwd, cpu):
    """Wall s, CPU s (user + system) and peak RSS MB of one pinned run."""
    report = os.path.join(cwd, "..", "time.txt")
    subprocess.run(["bash", "-c", f"/usr/bin/time -f '%e %U %S %M' -o {report} taskset -c {cpu} {command}"],
                   cwd=cwd, check=True, stdout=subprocess.DEVNULL)
    with open(report) as f:
        wall, user, system, rss = (float(v) for v in f.read().split()[-4:])
    return wall, user + system, rss / 1024


def syscalls(command, cwd):
    """System calls of one traced run: the total and the four most made."""
    trace = os.path.join(cwd, "..", "strace.txt")
    subprocess.run(["bash", "-c", f"strace -c -f -o {trace} {command}"], cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    rows = []
    with open(trace) as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 5 and parts[0][0].isdigit() and parts[-1] != "total":
                rows.append((int(parts[3]), parts[-1]))
    rows.sort(reverse=True)
    return sum(n for n, _ in rows), ", ".join(f"{name} {n}" for n, name in rows[:4])


def run(cases, prepare, members, rounds, cpu, cwd):
    """Cases: {(task, program): (command, command to trace)}; prepare(task) runs
    before each command, outside the measurement. Each round starts the list at
    another case, after a sync, so that none pays for another's writing back."""
    results = {key: [] for key in cases}
    loads = []
    keys = list(cases)
    for r in range(rounds):
        loads.append(os.getloadavg()[0])
        for key in keys[r % len(keys):] + keys[:r % len(keys)]:
            prepare(key[0])
            os.sync()
            results[key].append(measure(cases[key][0], cwd, cpu))
    print(f"{members} members in 50 folders, {rounds} interleaved rounds, pinned to core {cpu}, "
          f"{os.cpu_count()} cores, load average at the rounds' starts {', '.join(f'{x:.1f}' for x in loads)}")
    print(f"{'':26} {'wall s':>7} {'CPU s':>7} {'RSS MB':>7} {'/ tar CPU':>9} {'/ tar RSS':>9}  CPU per round")
    for (task, name), runs in results.items():
        peer = results[(task, "tar")]
        ratio = statistics.median(a[1] / b[1] for a, b in zip(runs, peer))
        rss = statistics.median(a[2] / b[2] for a, b in zip(runs, peer))
        print(f"{task + ', ' + name:26} {statistics.median(r[0] for r in runs):7.2f} "
              f"{statistics.median(r[1] for r in runs):7.2f} {statistics.median(r[2] for r in runs):7.1f} "
              f"{ratio:9.2f} {rss:9.2f}  {' '.join(f'{r[1]:.2f}' for r in runs)}")
    print("system calls of one traced run (all, a member, the four most made):")
    for key, (_, traced) in cases.items():
        prepare(key[0])
        total, top = syscalls(traced, cwd)
        print(f"  {key[0] + ', ' + key[1]:26} {total:8d} {total / members:5.1f}  {top}")


def arguments(argv):
    """BUILD [MEMBERS] [ROUNDS] [CPU] [BEFORE_BUILD]: the member count, the
    rounds, the core, and the programs to run by name (arctool, tar, and the
    arctool of the build before a change when given)."""
    def arctool(build):
        return os.path.join(os.path.abspath(build), "tools", "arctool", "arctool")
    members = int(argv[2]) if len(argv) > 2 else 50000
    rounds = int(argv[3]) if len(argv) > 3 else 5
    cpu = argv[4] if len(argv) > 4 else "7"
    programs = {"arctool": arctool(argv[1]), "tar": "tar"}
    if len(argv) > 5:
        programs["before"] = arctool(argv[5])
    return members, rounds, cpu, programs


def temporary_root():
    return tempfile.mkdtemp(prefix="vx-tar-bench.")


def remove(root):
    shutil.rmtree(root, ignore_errors=True)
