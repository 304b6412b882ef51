#!/usr/bin/env python3
"""Instructions per row of sqlite_shapes_bench's loops by callgrind.

    python3 bench/sqlite_shapes_instructions.py PROGRAM [BEFORE_PROGRAM] [--shapes a,b,...] [--jobs N]

One process per program, loop and shape (`valgrind --tool=callgrind
--dump-instr=no`, the benchmark's 5 queries); the count is the whole
process's, its start and the first query's read of the schema included,
divided by the rows read. Prints, for each shape, the typed loop's count and
the library's of each program, with typed / library; --jobs runs that
many processes at once (instruction counts do not depend on the load). The programs must share
the database file (run one of them once without valgrind to make it).
"""
import argparse
import concurrent.futures
import os
import re
import subprocess
import tempfile

# Rows per query of each shape (kMany and kLong in the bench).
MANY, LONG = 200000, 20000
LONG_SHAPES = {"varchar_4k", "varchar_0_4k", "text_4k", "text_0_4k", "blob_4k", "blob_0_4k", "every_kind"}


def shapes_of(program):
    listing = subprocess.run([program, "--benchmark_list_tests"], capture_output=True, text=True, check=True).stdout
    return [m.group(1) for m in re.finditer(r"^BM_Typed/([^/]+)/", listing, re.M)]


def instructions(program, loop, shape):
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "callgrind.out")
        subprocess.run(["valgrind", "--tool=callgrind", "--dump-instr=no", f"--callgrind-out-file={out}", program,
                        f"--benchmark_filter=^BM_{loop}/{shape}/"], capture_output=True, text=True, check=True)
        with open(out) as report:
            for line in report:
                if line.startswith("summary:") or line.startswith("totals:"):
                    return int(line.split()[1])
    raise RuntimeError(f"no count for {loop}/{shape}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("programs", nargs="+")
    parser.add_argument("--shapes", default="")
    parser.add_argument("--jobs", type=int, default=1)
    args = parser.parse_args()
    shapes = args.shapes.split(",") if args.shapes else shapes_of(args.programs[0])
    labels = ["after", "before"][:len(args.programs)]
    header = "| Shape | typed loop | " + " | ".join(f"library {l} | typed / library {l}" for l in labels) + " |"
    print(header)
    print("|---|" + "---:|" * (1 + 2 * len(labels)))
    runs = [("Typed", args.programs[0])] + [("Library", program) for program in args.programs]
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        counts = {(shape, k): pool.submit(instructions, program, loop, shape)
                  for shape in shapes for k, (loop, program) in enumerate(runs)}
        for shape in shapes:
            rows = 5 * (LONG if shape in LONG_SHAPES else MANY)
            typed = counts[(shape, 0)].result() / rows
            cells = [f"{typed:,.0f}"]
            for k in range(1, len(runs)):
                library = counts[(shape, k)].result() / rows
                cells += [f"{library:,.0f}", f"{typed / library:.2f}×"]
            print(f"| {shape} | " + " | ".join(cells) + " |", flush=True)

if __name__ == "__main__":
    main()
