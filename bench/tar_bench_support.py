"""What the two tar benchmarks share: a tree of many small files, commands run
in interleaved rounds pinned to one core and measured by GNU time (wall, user
+ system CPU and the peak RSS of the program itself), a table of medians with
ours / tar by CPU, and system calls counted in one traced run (whose report
the SQLite kernel-time script reads too)."""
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


def strace_counts(trace):
    """{system call: calls} of a `strace -c` report file."""
    counts = {}
    with open(trace) as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 5 and parts[0][0].isdigit() and parts[-1] != "total":
                counts[parts[-1]] = int(parts[3])
    return counts


def syscalls(command, cwd):
    """System calls of one traced run: the total and the four most made."""
    trace = os.path.join(cwd, "..", "strace.txt")
    subprocess.run(["bash", "-c", f"strace -c -f -o {trace} {command}"], cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    rows = sorted(((n, name) for name, n in strace_counts(trace).items()), reverse=True)
    return sum(n for n, _ in rows), ", ".join(f"{name} {n}" for n, name in rows[:4])


def interleaved(commands, prepare, rounds, cpu, cwd):
    """Commands: {(task, program): command}; prepare(task) runs before each
    command, outside the measurement. Each round starts the list at another
    case, after a sync, so that none pays for another's writing back.
    Returns the measures of each case, round by round, and the load average
    at each round's start."""
    results = {key: [] for key in commands}
    loads = []
    keys = list(commands)
    for r in range(rounds):
        loads.append(os.getloadavg()[0])
        for key in keys[r % len(keys):] + keys[:r % len(keys)]:
            prepare(key[0])
            os.sync()
            results[key].append(measure(commands[key], cwd, cpu))
    return results, loads


def print_medians(results, peer, ratios, width):
    """One line a case: the medians, then each (title, measure index) of
    ratios as the median of the rounds' ratios to the peer program's case of
    the same task, then the CPU of every round."""
    titles = "".join(f" {title:>10}" for title, _ in ratios)
    print(f"{'':{width}} {'wall s':>7} {'CPU s':>7} {'RSS MB':>7}{titles}  CPU per round")
    for (task, name), runs in results.items():
        theirs = results[(task, peer)]
        columns = "".join(f" {statistics.median(a[i] / b[i] for a, b in zip(runs, theirs)):10.2f}"
                          for _, i in ratios)
        print(f"{task + ', ' + name:{width}} {statistics.median(r[0] for r in runs):7.2f} "
              f"{statistics.median(r[1] for r in runs):7.2f} {statistics.median(r[2] for r in runs):7.1f}"
              f"{columns}  {' '.join(f'{r[1]:.2f}' for r in runs)}")


def print_syscalls(commands, prepare, cwd, width, members=None):
    """System calls of one traced run of each command: the total, a member's
    share when the member count is given, and the four most made."""
    print(f"system calls of one traced run (all,{' a member,' if members else ''} the four most made):")
    for key, command in commands.items():
        prepare(key[0])
        total, top = syscalls(command, cwd)
        share = f" {total / members:5.1f}" if members else ""
        print(f"  {key[0] + ', ' + key[1]:{width}} {total:8d}{share}  {top}")


def run(cases, prepare, members, rounds, cpu, cwd):
    """Cases: {(task, program): (command, command to trace)}, measured in
    interleaved rounds against tar's case of each task."""
    results, loads = interleaved({key: c[0] for key, c in cases.items()}, prepare, rounds, cpu, cwd)
    print(f"{members} members in 50 folders, {rounds} interleaved rounds, pinned to core {cpu}, "
          f"{os.cpu_count()} cores, load average at the rounds' starts {', '.join(f'{x:.1f}' for x in loads)}")
    print_medians(results, "tar", [("/ tar CPU", 1), ("/ tar RSS", 2)], 26)
    print_syscalls({key: c[1] for key, c in cases.items()}, prepare, cwd, 26, members)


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
