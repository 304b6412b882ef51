#!/usr/bin/env python3
"""arctool add of many small files against zip -qr -6 of their folder, by CPU
time beside wall time: interleaved rounds (ours, zip -qr, [before], the
shell alone), each pinned to the same core; medians, and each round's CPU
and ratios beside them. `true` with the same names is the shell's own cost
of expanding and handing them over, which our run pays and zip -qr does not.
With BEFORE_BUILD (the build before a change), its arctool takes its turn too
and the two archives are compared with cmp.

Without --size each file is about 100 bytes ("řádek N " ten times). With
--size BYTES each file holds exactly that many bytes of text: words drawn from
a Czech vocabulary at random (a fixed seed), each file a different slice of
one such text, so it compresses as prose does (about 3:1 at zip -6), not as a
repeated phrase. Every member of our archive is read back with zipfile and
compared with its file. With --text FILE as well, the slices are of that
file instead (such as the inputs of machine_inputs.py).

Usage: bench/arctool_add_cpu_bench.py BUILD [FILES] [ROUNDS] [CPU] [BEFORE_BUILD] [--size BYTES [--text FILE]]
"""
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import backup_bench  # noqa: E402


WORDS = ("a v se na je že to s z o do by k i ve pro jako ale za jsou už jak tak "
         "databáze záloha tabulka řádek sloupec soubor archiv složka server program "
         "hodnota dotaz výsledek čas datum den týden měsíc rok číslo text znak "
         "uživatel heslo spojení chyba zpráva okno nabídka tlačítko nastavení").split()


def write_files(folder, files, size, source):
    """The files of the run: the old 100-byte phrase, or slices of one text."""
    if size is None:
        for i in range(files):
            with open(os.path.join(folder, f"file_{i}.txt"), "w") as f:
                f.write(f"řádek {i} " * 10)
        return
    rng = random.Random(139)
    text = bytearray(open(source, "rb").read() if source else b"")
    while len(text) < max(4 * size, 1 << 20):
        line = " ".join(rng.choice(WORDS) for _ in range(rng.randint(4, 14)))
        text += (line[0].upper() + line[1:] + ".\n").encode()
    for i in range(files):
        start = (i * 7919) % (len(text) - size)
        with open(os.path.join(folder, f"file_{i}.txt"), "wb") as f:
            f.write(text[start:start + size])


def check_archive(path, folder):
    """Every member read back equals its file, and no file is missing."""
    with zipfile.ZipFile(path) as archive:
        names = archive.namelist()
        for name in names:
            with open(os.path.join(folder, name), "rb") as f:
                if archive.read(name) != f.read():
                    sys.exit(f"{path}: member {name} differs from its file")
    if len(names) != len(os.listdir(folder)):
        sys.exit(f"{path}: {len(names)} members for {len(os.listdir(folder))} files")


def option(name):
    """The value of --name, taken out of sys.argv; None when not given."""
    if name not in sys.argv:
        return None
    at = sys.argv.index(name)
    value = sys.argv[at + 1]
    del sys.argv[at:at + 2]
    return value


def main():
    size = option("--size")
    size = int(size) if size else None
    source = option("--text")
    arctool = os.path.join(os.path.abspath(sys.argv[1]), "tools", "arctool", "arctool")
    files = int(sys.argv[2]) if len(sys.argv) > 2 else 50000
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    cpu = sys.argv[4] if len(sys.argv) > 4 else "6"
    before = os.path.join(os.path.abspath(sys.argv[5]), "tools", "arctool", "arctool") if len(sys.argv) > 5 else None
    root = tempfile.mkdtemp(prefix="vx-add-cpu.")
    try:
        folder = os.path.join(root, "f")
        os.makedirs(folder)
        write_files(folder, files, size, source)
        cases = {"arctool add": f"rm -f ../ours.zip && taskset -c {cpu} {arctool} add ../ours.zip file_*",
                 "zip -qr -6": f"rm -f ../zip.zip && taskset -c {cpu} zip -qr -6 ../zip.zip ."}
        if before:
            cases["arctool add, before"] = f"rm -f ../before.zip && taskset -c {cpu} {before} add ../before.zip file_*"
        cases["true (names), the shell"] = f"taskset -c {cpu} true file_*"
        results = {name: [] for name in cases}
        loads = []
        for _ in range(rounds):
            loads.append(os.getloadavg()[0])
            for name, command in cases.items():
                results[name].append(backup_bench.measure(command, folder))
        print(f"{files} files of {size or 'about 100'} bytes{' of ' + source if source else ''}, {rounds} interleaved rounds, pinned to core {cpu}, "
              f"load average {statistics.median(loads):.1f} (median at the rounds' starts: {', '.join(f'{x:.1f}' for x in loads)})")
        print(f"{'':26} {'wall s':>8} {'CPU s':>8}  CPU per round")
        for name, runs in results.items():
            print(f"{name:26} {statistics.median(r[0] for r in runs):8.2f} {statistics.median(r[1] for r in runs):8.2f}  "
                  f"{' '.join(f'{r[1]:.2f}' for r in runs)}")
        peer = results["zip -qr -6"]
        ratios = {"ours / zip -qr (CPU)": results["arctool add"]}
        if before:
            ratios["before / zip -qr (CPU)"] = results["arctool add, before"]
        for name, runs in ratios.items():
            each = [a[1] / b[1] for a, b in zip(runs, peer)]
            print(f"{name:26} {'':8} {statistics.median(each):8.2f}  {' '.join(f'{x:.2f}' for x in each)}")
        sizes = {n: os.path.getsize(os.path.join(root, n)) for n in ("ours.zip", "zip.zip")}
        print("archive bytes: " + ", ".join(f"{k} {v}" for k, v in sizes.items()))
        check_archive(os.path.join(root, "ours.zip"), folder)
        print("every member of ours.zip read back equal to its file")
        if before:
            same = subprocess.run(["cmp", os.path.join(root, "ours.zip"), os.path.join(root, "before.zip")]).returncode
            print("cmp ours before: " + ("identical" if same == 0 else "DIFFERENT"))
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
