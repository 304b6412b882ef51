#!/usr/bin/env python3
"""arctool extract of a .tar and a .tgz of many small members (written by GNU
tar) against `tar -xf A -C DIR`, each into a fresh folder; with BEFORE_BUILD
(the build before a change) its arctool takes its turn too.

Usage: bench/arctool_tar_extract_bench.py BUILD [MEMBERS] [ROUNDS] [CPU] [BEFORE_BUILD]
"""
import os
import shutil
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
        out = os.path.join(root, "out")

        def fresh(_task):
            shutil.rmtree(out, ignore_errors=True)
            os.makedirs(out)
        cases = {}
        for kind in ("tar", "tgz"):
            for name, program in programs.items():
                command = (f"tar -xf ../m.{kind} -C ../out" if name == "tar" else
                           f"{program} extract ../m.{kind} ../out >/dev/null")
                cases[(f"extract .{kind}", name)] = (command, command)
        support.run(cases, fresh, members, rounds, cpu, src)
    finally:
        support.remove(root)


if __name__ == "__main__":
    main()
