#!/usr/bin/env python3
"""Many-table benchmark: vorbex05 backing up a database of N small tables
(no display, one archive per table) against the shell loop a user would
write, `mysqldump` of one table then `zip -6` of its dump, per table, and
the same loop removing each dump once it is zipped (as the program leaves
no dump behind). All run pinned to the same cores, in interleaved rounds
(ours, the loops, ours...); each line gives the median wall and CPU time
(user + system of every process the command started; the server's own work
is not counted), the CPU per table, and the load average when the round
started. With OLD_PROGRAM (the program as built before a change) it runs
in the rounds too.

Usage: bench/many_tables_bench.py BUILD_DIR [TABLES,...] [ROUNDS] [CPUS] [OLD_PROGRAM]
defaults: 100,500,1000 tables, 3 rounds, cores 4,5. The server is the same
throwaway MariaDB as backup_bench.py's (BUILD_DIR/bench/mariadb); each
database vx_many_N is made once.
"""
import os
import shutil
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import backup_bench  # noqa: E402

ROWS = 200


def make_database(env, tables):
    database = f"vx_many_{tables}"
    found = subprocess.run(["mariadb", "--no-defaults", "-uroot", "--socket=" + env["VX_MARIADB_SOCKET"], "-N", "-e",
                            f"select count(*) from information_schema.tables where table_schema='{database}'"],
                           capture_output=True, text=True)
    if found.returncode == 0 and found.stdout.strip() == str(tables):
        return database
    sql = [f"drop database if exists {database};", f"create database {database} character set utf8mb4;",
           f"use {database};", "set names utf8mb4;"]
    for t in range(tables):
        sql.append(f"create table t{t:04d} (id int primary key, jméno varchar(60), částka decimal(12,2));")
        sql.append(f"insert into t{t:04d} select seq, concat('Příliš žluťoučký kůň ', seq), seq * 37 % 100000 / 100"
                   f" from seq_1_to_{ROWS};")
    backup_bench.client(env, "\n".join(sql))
    return database


def main():
    build = os.path.abspath(sys.argv[1])
    counts = [int(n) for n in (sys.argv[2] if len(sys.argv) > 2 else "100,500,1000").split(",")]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    cpus = sys.argv[4] if len(sys.argv) > 4 else "4,5"
    old_program = os.path.abspath(sys.argv[5]) if len(sys.argv) > 5 else None
    env = backup_bench.server(build)
    root = os.path.join(build, "bench", "many-tables")
    shutil.rmtree(root, ignore_errors=True)
    cases = {}
    for n in counts:
        database = make_database(env, n)
        programs = {"vorbex05": os.path.join(build, "app", "vorbex05")}
        if old_program:
            programs["vorbex05 before"] = old_program
        cases[n] = {}
        for name, program in programs.items():
            zips, bindir, program_env = backup_bench.install_program(build, os.path.join(root, str(n), name), env,
                                                                     database, program, shutil.which("mysqldump"))
            cases[n][name] = (f"rm -rf '{zips}'/* && taskset -c {cpus} '{bindir}/vorbex05'", bindir, program_env)
        peer = os.path.join(root, str(n), "peer")
        os.makedirs(peer)
        dump = (f"mysqldump --compress --host=127.0.0.1 --user={env['VX_MARIADB_USER']} "
                f"--password={env['VX_MARIADB_PASSWORD']} --port={env['VX_MARIADB_PORT']} {database}")
        for name, tail in (("mysqldump + zip -6 loop", ""), ("loop removing its dumps", " && rm $t.sql")):
            loop = (f"rm -f *.sql *.zip && for t in $(seq -f 't%04g' 0 {n - 1}); do "
                    f"{dump} $t --result-file=$t.sql && zip -6 -q $t.zip $t.sql{tail}; done")
            cases[n][name] = (f"taskset -c {cpus} bash -c '{loop}'", peer, None)
    results = {(n, name): [] for n in counts for name in cases[n]}
    loads = {n: [] for n in counts}
    for r in range(rounds):
        for n in counts:
            loads[n].append(os.getloadavg()[0])
            for name, (command, cwd, cmd_env) in cases[n].items():
                results[(n, name)].append(backup_bench.measure(command, cwd, cmd_env))
                wall, cpu = results[(n, name)][-1][:2]
                print(f"round {r + 1} {n:6} {name:28} {wall:8.2f} {cpu:8.2f} {loads[n][-1]:9.1f}", flush=True)
    print(f"{ROWS} rows a table, {rounds} interleaved rounds, pinned to cores {cpus}, {os.cpu_count()} cores")
    print(f"{'tables':>6} {'':28} {'wall s':>8} {'CPU s':>8} {'CPU ms/table':>13} {'load avg':>9}")
    for n in counts:
        for name in cases[n]:
            wall = statistics.median(r[0] for r in results[(n, name)])
            cpu = statistics.median(r[1] for r in results[(n, name)])
            load = statistics.median(loads[n])
            print(f"{n:6} {name:28} {wall:8.2f} {cpu:8.2f} {cpu * 1000 / n:13.2f} {load:9.1f}")
        ours = results[(n, "vorbex05")]
        for name in cases[n]:
            if name == "vorbex05":
                continue
            other = results[(n, name)]
            print(f"{n:6} {'ours / ' + name:28} {statistics.median(a[0] / b[0] for a, b in zip(ours, other)):8.2f} "
                  f"{statistics.median(a[1] / b[1] for a, b in zip(ours, other)):8.2f}")
    print(f"archives of ours at {counts[-1]}: "
          f"{len(os.listdir(os.path.join(root, str(counts[-1]), 'vorbex05', 'zip')))} entries")


if __name__ == "__main__":
    main()
