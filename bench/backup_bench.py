#!/usr/bin/env python3
"""Whole-backup benchmark: vorbex05 backing up one generated table with Czech
text, against the pipe a user would write, mysqldump | zip -6, and against
the floor of a run that must write its dump: mysqldump writing the same table
into a file alone, with the options the run gives it; all pinned to the same
two cores with taskset, in interleaved rounds (the order turned each round). For each, the median of the rounds of wall time, CPU time (user +
system of every process), the peak RSS of the largest single process, and the
bytes written (wchar: all write calls, pipes included, and what the
program writes itself: wchar less the dump; write_bytes: what was
dirtied for storage; net: write_bytes less cancelled_write_bytes, the dirty
bytes of files deleted before the kernel wrote them back) from the io
counters of the reaped processes; the load average beside each pair.

With a second program (OLD_PROGRAM, the program as built before a change),
it runs in the rounds too, and both programs back up the same dump twice more
(the second run of the day replacing the members of the first's archives),
through a dump program that leaves out the dump's date and gives the finished
dump a fixed time; after each run the table's archives are compared byte for
byte (cmp), and what each run wrote besides the dump is set against its archives.

Usage: bench/backup_bench.py BUILD_DIR [ROWS] [ROUNDS] [CPUS] [OLD_PROGRAM]
The server is the test fixture's throwaway MariaDB, started on demand in
BUILD_DIR/bench/mariadb (stop it with tests/fixtures/mariadb/stop.sh
BUILD_DIR/bench/mariadb); the table is made once per row count.
"""
import os
import resource
import shutil
import statistics
import subprocess
import sys
import time
import zipfile

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATABASE = "vx_bench"


def server(build):
    state = os.path.join(build, "bench", "mariadb")
    subprocess.run([os.path.join(SOURCE, "tests/fixtures/mariadb/start.sh"), state], check=True,
                   stdout=subprocess.DEVNULL)
    with open(os.path.join(state, "server.env")) as f:
        return dict(line.strip().split("=", 1) for line in f if "=" in line)


def client(env, sql):
    subprocess.run(["mariadb", "--no-defaults", "-uroot", "--socket=" + env["VX_MARIADB_SOCKET"]],
                   input=sql.encode(), check=True)


def make_table(env, table, rows):
    found = subprocess.run(["mariadb", "--no-defaults", "-uroot", "--socket=" + env["VX_MARIADB_SOCKET"], "-N",
                            "-e", f"select count(*) from {DATABASE}.`{table}`"], capture_output=True, text=True)
    if found.returncode == 0 and found.stdout.strip() == str(rows):
        return
    client(env, f"""set names utf8mb4;
create database if not exists {DATABASE} character set utf8mb4;
use {DATABASE};
drop table if exists `{table}`;
create table `{table}` (id int primary key, jméno varchar(60), město varchar(40), poznámka varchar(120),
  částka decimal(12,2), datum datetime);
insert into `{table}` select seq, concat('Příliš žluťoučký kůň ', seq),
  elt(1 + seq % 6, 'Čáslav', 'Říčany', 'Ústí nad Labem', 'Žďár nad Sázavou', 'Třeboň', 'Plzeň'),
  concat('úpěl ďábelské ódy č. ', seq * 7919 % 100003, ' – šťovík, řeřicha'),
  (seq * 37 % 1000000) / 100, '2020-01-01' + interval seq minute
  from seq_1_to_{rows};""")


def measure(command, cwd, env=None):
    """Runs a shell command in a fresh measuring process, so that the peak RSS
    is of this command's processes alone; returns wall s, CPU s, peak RSS MB,
    wchar MB, write_bytes MB, net MB."""
    out = subprocess.run([sys.executable, __file__, "--measure", command], cwd=cwd, env=env, check=True,
                         capture_output=True, text=True).stdout
    return [float(v) for v in out.split()]


def measure_here(command):
    def io():
        with open("/proc/self/io") as f:
            return {k: int(v) for k, v in (line.split(": ") for line in f)}
    before_io = io()
    start = time.monotonic()
    subprocess.run(["bash", "-c", command], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.monotonic() - start
    after_io, usage = io(), resource.getrusage(resource.RUSAGE_CHILDREN)
    mb = 1024 * 1024
    print(wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024,
          (after_io["wchar"] - before_io["wchar"]) / mb, (after_io["write_bytes"] - before_io["write_bytes"]) / mb,
          (after_io["write_bytes"] - after_io["cancelled_write_bytes"] - before_io["write_bytes"] +
           before_io["cancelled_write_bytes"]) / mb)


def install_program(build, root, env, database, program, dump_program):
    """A program folder of its own under root (the program, the dump program
    beside it, an ini naming the fixture's server) and a ZIP folder; returns
    (ZIP folder, program folder, the program's environment: no display, a
    trash of its own)."""
    work, zips, bindir = (os.path.join(root, d) for d in ("work", "zip", "bin"))
    for d in (work, zips, bindir):
        os.makedirs(d)
    shutil.copy(program, os.path.join(bindir, "vorbex05"))
    os.symlink(dump_program, os.path.join(bindir, "mysqldump"))
    with open(os.path.join(bindir, "vorbex05.ini"), "w", newline="") as f:
        f.write(f"[LogOn]\r\nIP=127.0.0.1\r\nUser={env['VX_MARIADB_USER']}\r\n"
                f"Password={env['VX_MARIADB_PASSWORD']}\r\nSqlport={env['VX_MARIADB_PORT']}\r\n"
                f"Database={database}\r\n[TForm1]\r\nsuiedit2_Text={work}\r\nlabel3_Text={zips}\r\n")
    program_env = dict(os.environ, XDG_DATA_HOME=os.path.join(root, "data"))
    program_env.pop("DISPLAY", None)
    return zips, bindir, program_env


# The dump program of the compared runs: the real one without the dump's date
# (its last line), and the finished dump dated at a fixed time, so that two
# runs of the same table give the same member.
FIXED_DUMP = """#!/bin/sh
for a; do case "$a" in --result-file=*) r=${a#*=};; esac; done
%s --skip-dump-date "$@" || exit $?
touch -d '2026-01-02 03:04:06' "$r"
"""


def archives(zips):
    found = {}
    for dirpath, _, files in os.walk(zips):
        for name in files:
            found[os.path.relpath(os.path.join(dirpath, name), zips)] = os.path.join(dirpath, name)
    return found


def compare_with(build, old_program, env):
    """Runs each program twice through the fixed dump program, the second run
    of the day replacing the members of the first's archives; cmp of every
    table archive after each run (the protocol's holds the run's times), and
    what each run wrote besides the dump against its archives."""
    root = os.path.join(build, "bench", "backup-compare")
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    fixed = os.path.join(root, "fixed-mysqldump")
    with open(fixed, "w") as f:
        f.write(FIXED_DUMP % shutil.which("mysqldump"))
    os.chmod(fixed, 0o755)
    made = {}
    mb = 1024 * 1024
    for name, program in (("before", old_program), ("now", os.path.join(build, "app", "vorbex05"))):
        zips, bindir, program_env = install_program(build, os.path.join(root, name), env, DATABASE, program, fixed)
        for run in (1, 2):
            m = measure(f"'{bindir}/vorbex05'", os.path.join(root, name), program_env)
            kept = os.path.join(root, f"{name}-run{run}")
            shutil.copytree(zips, kept)
            made[(name, run)] = archives(kept)
            dumped, archived = dumped_and_archived(made[(name, run)])
            print(f"{name}, run {run} of the day: wall {m[0]:.2f} s, CPU {m[1]:.2f} s, writes besides the dump "
                  f"{m[3] - dumped / mb:.1f} MB, {(m[3] * mb - dumped) / archived:.3f}x its archives' "
                  f"{archived / mb:.1f} MB")
    for run in (1, 2):
        before_run, now_run = made[("before", run)], made[("now", run)]
        for rel in sorted(set(before_run) | set(now_run)):
            before, now = before_run.get(rel), now_run.get(rel)
            if rel.endswith("_protokol.zip"):
                print(f"run {run}: cmp {rel}: not compared (the protocol's lines hold the run's times)")
            elif not before or not now:
                print(f"run {run}: cmp {rel}: only {'now' if now else 'before'}")
            else:
                same = subprocess.run(["cmp", before, now], capture_output=True).returncode == 0
                print(f"run {run}: cmp {rel}: {'identical' if same else 'DIFFERENT'} ({os.path.getsize(now)} bytes)")


def dumped_and_archived(found):
    """The bytes of the table dumps in the archives, and of the archives."""
    dumped = sum(info.file_size for path in found.values() for info in zipfile.ZipFile(path).infolist()
                 if info.filename.endswith(".zal") and not info.filename.endswith("_protokol.zal"))
    return dumped, sum(os.path.getsize(path) for path in found.values())


def main():
    build = os.path.abspath(sys.argv[1])
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 2000000
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    cpus = sys.argv[4] if len(sys.argv) > 4 else "6,7"
    old_program = sys.argv[5] if len(sys.argv) > 5 else None
    env = server(build)
    table = "zákazníci"
    make_table(env, table, rows)

    root = os.path.join(build, "bench", "backup-run")
    shutil.rmtree(root, ignore_errors=True)
    peer, floor = os.path.join(root, "peer"), os.path.join(root, "floor")
    zips, bindir, program_env = install_program(build, os.path.join(root, "program"), env, DATABASE,
                                                os.path.join(build, "app", "vorbex05"), shutil.which("mysqldump"))
    os.makedirs(peer)
    os.makedirs(floor)
    login = (f"--host=127.0.0.1 --user={env['VX_MARIADB_USER']} "
             f"--password={env['VX_MARIADB_PASSWORD']} --port={env['VX_MARIADB_PORT']}")
    dump = f"mysqldump --compress {login} {DATABASE} '{table}'"
    # The options the run gives the dump program (app/run/dump_command.cpp).
    floor_dump = (f"mysqldump --compress --max-allowed-packet=1G --comments --set-charset --quote-names "
                  f"--add-drop-table {login} --result-file=f.zal -- {DATABASE} '{table}'")
    # Each case's archives of the round before are removed before it is
    # measured: bytes of them still unwritten would count as cancelled.
    cases = {
        "vorbex05": (f"taskset -c {cpus} '{bindir}/vorbex05'", root, program_env, zips),
        "mysqldump | zip -6": (f"taskset -c {cpus} sh -c \"{dump} | zip -6 -q p.zip -\"", peer, None, peer),
        "mysqldump to a file": (f"taskset -c {cpus} {floor_dump}", floor, None, floor),
    }
    if old_program:
        old_zips, old_bindir, _ = install_program(build, os.path.join(root, "before"), env, DATABASE,
                                                  os.path.abspath(old_program), shutil.which("mysqldump"))
        cases["vorbex05 before"] = (f"taskset -c {cpus} '{old_bindir}/vorbex05'", root,
                                    dict(program_env, XDG_DATA_HOME=os.path.join(root, "before", "data")), old_zips)
    names = list(cases)
    print(f"{rows} rows, {rounds} rounds on cores {cpus}, load average {os.getloadavg()[0]:.1f} "
          f"on {os.cpu_count()} cores (a shared machine)")
    print(f"{'round':6} {'':20} {'wall s':>8} {'CPU s':>8} {'peak RSS MB':>12} {'wchar MB':>10} {'written MB':>11} "
          f"{'net MB':>8} {'load':>5}")
    results = {name: [] for name in names}
    for r in range(rounds):
        for name in names if r % 2 == 0 else reversed(names):
            command, cwd, cmd_env, made = cases[name]
            for entry in os.listdir(made):
                path = os.path.join(made, entry)
                shutil.rmtree(path) if os.path.isdir(path) else os.remove(path)
            os.sync()
            load = os.getloadavg()[0]
            m = measure(command, cwd, cmd_env)
            results[name].append(m)
            print(f"{r + 1:<6} {name:20} {m[0]:8.2f} {m[1]:8.2f} {m[2]:12.1f} {m[3]:10.1f} {m[4]:11.1f} {m[5]:8.1f} "
                  f"{load:5.1f}",
                  flush=True)
    medians = {name: [statistics.median(m[i] for m in results[name]) for i in range(6)] for name in names}
    for name in names:
        m = medians[name]
        print(f"median {name:20} {m[0]:8.2f} {m[1]:8.2f} {m[2]:12.1f} {m[3]:10.1f} {m[4]:11.1f} {m[5]:8.1f}")
    pipe, floor_m = medians["mysqldump | zip -6"], medians["mysqldump to a file"]
    for name in names:
        if name.startswith("vorbex05"):
            m = medians[name]
            print(f"{name} / pipe: wall {m[0] / pipe[0]:.2f}x, CPU {m[1] / pipe[1]:.2f}x; "
                  f"/ the dump into its file alone: wall {m[0] / floor_m[0]:.2f}x, CPU {m[1] / floor_m[1]:.2f}x")
    sizes = {"zip -6": os.path.getsize(os.path.join(peer, "p.zip"))}
    for rel, path in archives(zips).items():
        sizes["ours: " + rel] = os.path.getsize(path)
    print("sizes MB: " + ", ".join(f"{k} {v / 1024 / 1024:.1f}" for k, v in sizes.items()))
    # What each writes besides the dump (which mysqldump writes, to a file or
    # the pipe): wchar less the dump, against our archives.
    mb = 1024 * 1024
    dumped, archived = dumped_and_archived(archives(zips))
    for name in (n for n in names if n != "mysqldump to a file"):
        own = medians[name][3] - dumped / mb
        print(f"{name}: writes besides the dump {own:.1f} MB (wchar less the dump's {dumped / mb:.1f} MB), "
              f"{own * mb / archived:.3f}x our archives' {archived / mb:.1f} MB")
    # The run counts the table's rows while its dump runs, as the pipe does not.
    counts = []
    for _ in range(3):
        start = time.monotonic()
        subprocess.run(["mariadb", "--no-defaults", "-uroot", "--socket=" + env["VX_MARIADB_SOCKET"], "-N", "-e",
                        f"select count(*) from {DATABASE}.`{table}`"], check=True, capture_output=True)
        counts.append(time.monotonic() - start)
    print(f"the row count alone: {statistics.median(counts):.2f} s (median of 3, client included)")
    print(f"load average after: {os.getloadavg()[0]:.1f}")
    if old_program:
        compare_with(build, os.path.abspath(old_program), env)


if __name__ == "__main__":
    if sys.argv[1] == "--measure":
        measure_here(sys.argv[2])
    else:
        main()
