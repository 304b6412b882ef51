#!/usr/bin/env python3
"""arctool add of many small files to a new .tar against `tar -cf` with the
same names on the command line; with BEFORE_BUILD (the build before a change)
its arctool takes its turn too, and the two archives are compared with cmp.

Usage: bench/arctool_tar_add_bench.py BUILD [MEMBERS] [ROUNDS] [CPU] [BEFORE_BUILD]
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

        def archive(name):
            return os.path.join(root, f"add-{name}.tar")

        def fresh(_task):
            for name in programs:
                if os.path.exists(archive(name)):
                    os.remove(archive(name))
        cases = {}
        for name, program in programs.items():
            command = f"tar -cf {archive(name)} d*/*" if name == "tar" else f"{program} add {archive(name)} d*/*"
            cases[("add .tar", name)] = (command + " >/dev/null", command + " >/dev/null")
        support.run(cases, fresh, members, rounds, cpu, src)
        if "before" in programs:
            fresh(None)
            for name in programs:
                subprocess.run(f"{cases[('add .tar', name)][0]}", shell=True, cwd=src, check=True)
            same = subprocess.run(["cmp", archive("arctool"), archive("before")]).returncode == 0
            print("cmp of the .tar add wrote, ours and before: " + ("identical" if same else "DIFFERENT"))
    finally:
        support.remove(root)


if __name__ == "__main__":
    main()
