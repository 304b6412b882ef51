#!/usr/bin/env python3
"""arctool list / test / extract of gzip files of many members against the
loop a user would write (`gzip -dc F | tar -t`, `tar -xzf`, `gzip -t`,
`gzip -dc F > out`), and of one large member, which must not get slower:
  empty.tgz  200,000 empty members, then one holding a tar of 40 files
  split.tgz  a tar of 20,000 small files cut into pieces of 300 bytes, each
             a member (what `split -b 300 | gzip` pieces concatenated make)
  large.tgz  one member holding a tar of 40 files of 2.5 MB
  large.gz   one member holding a 100 MB text
Each round runs every case once, in turn, pinned to one core; the table
gives medians, ours / peer by CPU and wall, and the per-round CPU.

Usage: bench/arctool_gzip_members_bench.py BUILD [ROUNDS] [CPU] [BEFORE_BUILD]
"""
import gzip
import io
import os
import random
import shutil
import subprocess
import sys
import tarfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tar_bench_support as support  # noqa: E402


def tar_of(files):
    b = io.BytesIO()
    with tarfile.open(fileobj=b, mode="w", format=tarfile.GNU_FORMAT) as t:
        for name, data in files:
            info = tarfile.TarInfo(name)
            info.size, info.mtime, info.mode = len(data), 1700000000, 0o644
            t.addfile(info, io.BytesIO(data))
    return b.getvalue()


def make_files(root):
    rnd = random.Random(7)
    words = [bytes(rnd.choice(b"abcdefghij") for _ in range(rnd.randrange(2, 9))) for _ in range(500)]

    def text(n):
        out = bytearray()
        while len(out) < n:
            out += rnd.choice(words) + (b"\n" if rnd.random() < 0.1 else b" ")
        return bytes(out[:n])
    small = tar_of([(f"d/f{i}.txt", text(rnd.randrange(0, 3000))) for i in range(40)])
    many = tar_of([(f"d{i % 50:02d}/f{i:05d}.txt", f"member {i}\n".encode() * 3) for i in range(20000)])
    large = tar_of([(f"big/f{i}.txt", text(2500000)) for i in range(40)])
    files = {
        "empty.tgz": gzip.compress(b"", mtime=0) * 200000 + gzip.compress(small, mtime=0),
        "split.tgz": b"".join(gzip.compress(many[i:i + 300], mtime=0) for i in range(0, len(many), 300)),
        "large.tgz": gzip.compress(large, mtime=0),
        "large.gz": gzip.compress(text(100 * 1000 * 1000), mtime=0),
    }
    for name, data in files.items():
        with open(os.path.join(root, name), "wb") as f:
            f.write(data)


def cases(programs):
    peers = {"list": "gzip -dc ../{f} | tar -t", "test": "gzip -dc ../{f} | tar -t",
             "extract": "tar -xzf ../{f} -C ../out"}
    plain_peers = {"test": "gzip -t ../{f}", "extract": "gzip -dc ../{f} > ../out/large"}
    out = {}
    for f in ("empty.tgz", "split.tgz", "large.tgz", "large.gz"):
        for task, peer in (plain_peers if f.endswith(".gz") else peers).items():
            for name, program in programs.items():
                if name == "tar":
                    command = peer.format(f=f)
                else:
                    command = f"{program} {task} ../{f}" + (" ../out" if task == "extract" else "")
                out[(f"{task} {f}", name)] = f"bash -c '{command} >/dev/null'"
    return out


def main():
    build = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    cpu = sys.argv[3] if len(sys.argv) > 3 else "7"
    arctool = lambda b: os.path.join(os.path.abspath(b), "tools", "arctool", "arctool")  # noqa: E731
    programs = {"arctool": arctool(build), "tar": "peer"}
    if len(sys.argv) > 4:
        programs["before"] = arctool(sys.argv[4])
    root = support.temporary_root()
    try:
        make_files(root)
        cwd = os.path.join(root, "work")
        os.makedirs(cwd)
        out = os.path.join(root, "out")

        def fresh():
            shutil.rmtree(out, ignore_errors=True)
            os.makedirs(out)
        table = cases(programs)
        results, loads = support.interleaved(table, lambda _: fresh(), rounds, cpu, cwd)
        print(f"{rounds} interleaved rounds pinned to core {cpu}, {os.cpu_count()} cores, "
              f"load average at the rounds' starts {', '.join(f'{x:.1f}' for x in loads)}")
        support.print_medians(results, "tar", [("/peer CPU", 1), ("/peer wall", 0)], 28)
        support.print_syscalls(table, lambda _: fresh(), cwd, 28)
    finally:
        support.remove(root)


if __name__ == "__main__":
    main()
