#!/usr/bin/env python3
"""Writes hot_text.ld: the functions arctool runs to list, test and extract a
.tar, .tgz and .tbz, placed together ahead of the rest of its code. Each page
of code touched maps its neighbours too, so these few dozen KiB scattered over
2 MiB of code made up a fifth of an extract's memory.

    python3 tools/arctool/hot_text.py build/tools/arctool/arctool

Takes the functions callgrind sees run; a name the code no longer has is left
out by the linker, so a stale list only packs less.
"""
import os
import re
import subprocess
import sys
import tempfile


# Run as well: every static initialiser, at every start (the compiler names
# their sections apart from the functions'); the checksum that the processors
# with 512-bit carry-less multiplication take, never under valgrind, which
# offers none; the program's entry (crt1.o), the start's and end's calls
# (crtbegin) and libgcc's probe of the processor, whose objects have one
# section for all their code.
ALSO = ["*(.text.startup .text.startup.*)", "*(.text._ZN12_GLOBAL__N_114Crc32Folded512EjPKhm)", "*crt1.o(.text)",
        "*crtbegin*.o(.text)", "*libgcc.a:cpuinfo.o(.text)"]


def archives(root):
    """A tree of small files in folders, and its .tar, .tgz and .tbz (named
    relative to root, as a user names them)."""
    src = os.path.join(root, "src")
    for i in range(5000):
        folder = os.path.join(src, f"d{i % 50:02d}")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, f"f{i:04d}.txt"), "w") as f:
            f.write(f"member {i}\n" * (i % 7 + 1))
    made = []
    for kind, flag in (("tar", ""), ("tgz", "z"), ("tbz", "j")):
        subprocess.run(["tar", f"-c{flag}f", f"../a.{kind}", "."], cwd=src, check=True)
        made.append(f"a.{kind}")
    return made


def defined_functions(arctool):
    """The names of the functions arctool defines, as linked."""
    listing = subprocess.run(["nm", "--defined-only", arctool], check=True, capture_output=True, text=True).stdout
    return {parts[2] for parts in (line.split() for line in listing.splitlines())
            if len(parts) == 3 and parts[1] in "tTwW"}


def functions_run(arctool, args, root):
    """Names (as linked) of the functions that one run of arctool executes.
    Valgrind counts code outside a section named .text to no object, so the
    names are judged by arctool's own symbols, not by callgrind's objects."""
    out = os.path.join(root, "callgrind.out")
    subprocess.run(["valgrind", "--tool=callgrind", "--demangle=no", f"--callgrind-out-file={out}", arctool, *args],
                   cwd=root, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # A function is named at its first mention, perhaps as a callee (cfn=).
    named, run = {}, set()
    with open(out) as f:
        for line in f:
            m = re.match(r"^(c?fn)=\((\d+)\)(?: (.*))?$", line.rstrip("\n"))
            if m:
                kind, number, name = m.groups()
                if name:
                    named[number] = name
                if kind == "fn":
                    run.add(named[number])
    return run


def main():
    arctool = os.path.abspath(sys.argv[1])
    names = set()
    ours = defined_functions(arctool)
    with tempfile.TemporaryDirectory(prefix="vx-hot-text.") as root:
        for archive in archives(root):
            names |= functions_run(arctool, ["list", archive], root)
            names |= functions_run(arctool, ["test", archive], root)
            names |= functions_run(arctool, ["extract", archive, "out." + archive], root)
    names &= ours
    # A complete constructor or destructor (C1, D1) is the base one's (C2, D2)
    # code under a second name, in the section named after the base one.
    names |= {re.sub(r"([CD])1E", r"\g<1>2E", name) for name in names}
    lines = [f"    *(.text.{name})" for name in sorted(names)] + [f"    {pattern}" for pattern in ALSO]
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "hot_text.ld")
    with open(script, "w") as f:
        f.write("/* Written by hot_text.py: arctool's functions that run on every list, test\n"
                "   and extract of a tar, placed ahead of the rest of its code. */\n"
                "SECTIONS\n{\n  .text.arctool_hot :\n  {\n" + "\n".join(lines) + "\n  }\n}\nINSERT BEFORE .text;\n")
    print(f"{len(names)} functions in {script}")


if __name__ == "__main__":
    main()
