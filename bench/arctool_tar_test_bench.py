#!/usr/bin/env python3
"""arctool test of a .tar and a .tgz of many small members (written by GNU
tar) against `tar -tvf A`, GNU tar's own check that reads every header; with
BEFORE_BUILD (the build before a change) its arctool takes its turn too.

Usage: bench/arctool_tar_test_bench.py BUILD [MEMBERS] [ROUNDS] [CPU] [BEFORE_BUILD]
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tar_bench_support as support  # noqa: E402


def main():
    members, rounds, cpu, programs = support.arguments(sys.argv)
    root = support.temporary_root()
    try:
        src = support.make_tree(root, members)
        subprocess.run("tar -cf ../m.tar . && tar -czf ../m.tgz .", shell=True, cwd=src, check=True)
        cases = {}
        for kind in ("tar", "tgz"):
            for name, program in programs.items():
                command = (f"tar -tv{'z' if kind == 'tgz' else ''}f ../m.{kind} >/dev/null" if name == "tar" else
                           f"{program} test ../m.{kind} >/dev/null")
                cases[(f"test .{kind}", name)] = (command, command)
        support.run(cases, lambda _task: None, members, rounds, cpu, src)
    finally:
        support.remove(root)


if __name__ == "__main__":
    main()
