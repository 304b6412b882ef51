#!/usr/bin/env python3
"""The program's own instructions for a one-shot backup of one table whose
dump costs nothing: a stand-in dump program writes one INSERT line, so what
callgrind counts (the program alone, not its children) is the start-up (the
libraries, the main window, the fonts, the connection and the table list),
the run's own work around the dump, and the end.

Usage: bench/startup_callgrind.py BUILD_DIR [PROGRAM ...]
Each program (default: BUILD_DIR/app/vorbex05) backs up the bench's table of
backup_bench.py (made there first) on the same fixture server; prints the
total and the part inside the run (TBackupRun::BackUpTickedTables), and the
main thread's own part (start-up work done on other threads meanwhile is not
on its path).
"""
import glob
import os
import shutil
import subprocess
import sys

import backup_bench

STAND_IN_DUMP = """#!/bin/sh
for a; do case "$a" in --result-file=*) r=${a#*=};; esac; done
echo "INSERT INTO \\`t\\` VALUES (1,'a'),(2,'b');" > "$r"
"""


def count(build, env, program, root):
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    dump = os.path.join(root, "stand-in-dump")
    with open(dump, "w") as f:
        f.write(STAND_IN_DUMP)
    os.chmod(dump, 0o755)
    _, bindir, program_env = backup_bench.install_program(build, os.path.join(root, "p"), env,
                                                          backup_bench.DATABASE, program, dump)
    out = os.path.join(root, "callgrind.out")
    subprocess.run(["valgrind", "--tool=callgrind", "--dump-instr=no", "--separate-threads=yes",
                    "--callgrind-out-file=" + out, os.path.join(bindir, "vorbex05")], env=program_env, check=True,
                   capture_output=True)
    # One file a thread: "-01" is the main thread's.
    total = main_thread = run = 0
    for thread in sorted(glob.glob(out + "-*")):
        report = subprocess.run(["callgrind_annotate", "--inclusive=yes", thread], capture_output=True,
                                text=True).stdout
        for line in report.splitlines():
            figure = (line.split() or ["0"])[0].replace(",", "")
            if "PROGRAM TOTALS" in line:
                total += int(figure)
                main_thread = main_thread or int(figure)
            elif "TBackupRun::BackUpTickedTables()" in line:
                run += int(figure)
    return total, main_thread, run


def main():
    build = os.path.abspath(sys.argv[1])
    programs = sys.argv[2:] or [os.path.join(build, "app", "vorbex05")]
    env = backup_bench.server(build)
    backup_bench.make_table(env, "zákazníci", 2000000)
    for n, program in enumerate(programs):
        total, main_thread, run = count(build, env, os.path.abspath(program),
                                        os.path.join(build, "bench", f"startup-{n}"))
        print(f"{program}: {total / 1e6:.1f} M instructions, {run / 1e6:.1f} M of them in the run, "
              f"{(total - run) / 1e6:.1f} M outside it; the main thread {main_thread / 1e6:.1f} M")


if __name__ == "__main__":
    main()
