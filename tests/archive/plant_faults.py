#!/usr/bin/env python3
"""Plants the faults the archive and CD oracles must catch, one at a time.

Each fault changes one line of a source file (a sign, a byte, a second, a
name rule), the build is brought up to date and the tests that guard that
path run; every fault must make at least one of them fail. Not run by CI:
each fault rebuilds. Run it on a copy of the checkout, as it edits sources:

    mkdir /tmp/faults && git archive HEAD | tar -x -C /tmp/faults && python3 tests/archive/plant_faults.py /tmp/faults

It writes tests/archive/plant_faults.last in the copy with the result (one
line per fault: caught or MISSED, and the tests that failed); the last one
is kept beside this script.
"""
import os
import subprocess
import sys

CORPUS = "PeerCorpus"
LINKS = "ArctoolPeers.DotNames|ArctoolPeers.NoTwoMembers"
FAULTS = [
    # (what, file, old text, new text, ctest regex, needs a display)
    ("sparse map ignored: the stored runs copied as they are", "archive/ab_tar_archive.cpp",
     "if (item->IsSparse()) return ExpandSparse(*item, *tar, *stream);", "", CORPUS, False),
    ("a sparse run one byte early", "archive/ab_tar_archive.cpp",
     "holeUpTo(run.offset);", "holeUpTo(run.offset - 1);", CORPUS, False),
    ("extended header path ignored", "archive/ab_tar.cpp",
     'PaxValue(pax_, "path", path)', 'PaxValue(pax_, "paths", path)', CORPUS, False),
    ("extended header link target ignored", "archive/ab_tar.cpp",
     'PaxValue(pax_, "linkpath", value)', 'PaxValue(pax_, "linkpaths", value)', CORPUS, False),
    ("extended header time one second later", "archive/ab_tar.cpp",
     'ParseExtendedTime(value, modTime_);', 'ParseExtendedTime(value, modTime_), ++modTime_;', CORPUS, False),
    ("an appended tar member does not replace the earlier one", "tools/arctool/arctool.cpp",
     "replaced[i] = !later.insert(", "replaced[i] = false && !later.insert(", CORPUS, False),
    ("links judged only against what is on disk", "tools/arctool/arctool.cpp",
     "target->SetArchiveLinks(ArchiveLinks(*archive, replaced, Flag(o, 'p')));", "", LINKS, False),
    ("a hard link extracted as a copy", "tools/arctool/extract_target.cpp",
     "if (::link(from.c_str(), to.c_str()) != 0)",
     "if (::system((\"cp '\" + from + \"' '\" + to + \"'\").c_str()) != 0)", CORPUS, False),
    ("modes not kept", "tools/arctool/extract_target.cpp",
     "::chmod(path.c_str(), mode & 0777 & ~umask_);", "(void)mode;", CORPUS, False),
    ("a volume label extracted as a file", "tools/arctool/arctool.cpp",
     "return tar && tar->TypeFlag() == 'V';", "return false && tar;", CORPUS, False),
    ("ZIP time block ignored (DOS fields, two-second steps)", "archive/ab_zip_archive.cpp",
     "seconds = unix;", "return false;", CORPUS, False),
    ("ZIP time block one second late", "archive/ab_zip_archive.cpp",
     "seconds = unix;", "seconds = unix + 1;", CORPUS, False),
    ("ZIP time block read as a signed number (2050 before 1970)", "archive/ab_zip_archive.cpp",
     "unix = GetLE32(data + 1);", "unix = static_cast<int32_t>(GetLE32(data + 1));", CORPUS, False),
    ("NTFS time one second early", "archive/ab_zip_archive.cpp",
     "- kNtfsEpochOffset;", "- kNtfsEpochOffset - 1;", CORPUS, False),
    ("'\\' of a Windows host kept in the name", "archive/ab_zip_archive.cpp",
     "if (HostSeparatesWithBackslash(HostOS()))", "if (false && HostSeparatesWithBackslash(HostOS()))", CORPUS, False),
    ("bytes before a ZIP archive not allowed for", "archive/ab_zip_archive.cpp",
     "if (leading > 0) {", "if (leading < 0) {", CORPUS, False),
    ("a tar inside gzip told by its first header's type only", "archive/ab_tar.cpp",
     "return std::memcmp(block.data() + kMagicAt, kUstarMagic, kMagicWidth) == 0 ||",
     "return IsEntryFlag(flag);\n  return std::memcmp(block.data() + kMagicAt, kUstarMagic, kMagicWidth) == 0 ||",
     CORPUS, False),
    ("a hole of a sparse file extracted to a file one byte short", "archive/ab_tar_archive.cpp",
     "out.Seek(start + end, soBeginning);", "out.Seek(start + end - 1, soBeginning);", CORPUS, False),
    ("the decoded tar loses a byte where it drops what lies behind", "archive/ab_pipe_streams.cpp",
     "window_.erase(0, drop);", "window_.erase(0, drop + 1);", "BytesWritten|" + CORPUS, False),
    ("a pipe loses its last piece", "archive/ab_pipe_streams.cpp",
     "if (!failure && !filling_.empty()) {", "if (false && !filling_.empty()) {", "BytesWritten|" + CORPUS, False),
    ("a ZIP member deflated straight in whatever its start gains", "archive/ab_zip_compress.cpp",
     "constexpr int64_t kSampleGainPercent = 2;", "constexpr int64_t kSampleGainPercent = -100;", "BytesWritten", False),
    ("archives opened for writing to be read", "tools/arctool/arctool.cpp",
     "create ? fmOpenReadWrite | fmShareDenyWrite : fmOpenRead | fmShareDenyNone;", "fmOpenReadWrite | fmShareDenyWrite;",
     "ArctoolPeers.ArchivesOnAReadOnly", False),
    ("an archive written twice: built in scratch, then copied", "archive/ab_archive.cpp",
     "if (auto replacement = NewReplacementFile()) {", "if (auto replacement = NewReplacementFile(); false) {",
     "BytesWritten", False),
    ("a CD file name of 102 units keeps its version", "cdwriter/iso_entries.h",
     "const bool whole = name.size() + 2 > kJolietKeptUnits", "const bool whole = false && name.size() + 2 > kJolietKeptUnits",
     "cdtool_peers", False),
    ("the built-in frame's bands stop short of a sizeable client", "skin/skin_form.cpp",
     "const int ex = TFrameBands::SizeableExtra(bands_.SysLeftFrame), ey",
     "const int ex = 0 * TFrameBands::SizeableExtra(bands_.SysLeftFrame), ey", "FrameRingX11", True),
]


def run(command, cwd):
    return subprocess.run(command, cwd=cwd, shell=True, capture_output=True, text=True)


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")
    build = os.path.join(root, "build")
    env = ("CCACHE_BASEDIR=" + root + " cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "
           "-DCMAKE_C_FLAGS_RELEASE='-O2 -DNDEBUG' -DCMAKE_CXX_FLAGS_RELEASE='-O2 -DNDEBUG' "
           "-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null")
    if run(env, root).returncode != 0:
        sys.exit("configure failed")
    results = []
    for what, path, old, new, tests, display in FAULTS:
        file = os.path.join(root, path)
        text = open(file, encoding="utf-8").read()
        if text.count(old) != 1:
            results.append("NOT APPLIED (text not found once): " + what)
            print(results[-1], flush=True)
            continue
        open(file, "w", encoding="utf-8").write(text.replace(old, new))
        try:
            built = run("cmake --build build -j 4", root)
            if built.returncode != 0:
                results.append("NOT BUILT: " + what + "\n" + built.stdout[-2000:])
                print(results[-1], flush=True)
                continue
            ctest = "ctest -R '" + tests + "' -j 4 --timeout 600"
            if display:
                ctest = 'xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" ' + ctest
            tested = run(ctest, build)
            failed = [line.split(" - ")[1].split(" ")[0] for line in tested.stdout.splitlines()
                      if " - " in line and "(Failed)" in line]
            results.append(("caught: " if tested.returncode != 0 else "MISSED: ") + what +
                           (" (" + ", ".join(failed) + ")" if failed else ""))
        finally:
            open(file, "w", encoding="utf-8").write(text)
        print(results[-1], flush=True)
    run("cmake --build build -j 4", root)
    caught = sum(r.startswith("caught") for r in results)
    summary = "%d of %d planted faults caught" % (caught, len(FAULTS))
    with open(os.path.join(root, "tests/archive/plant_faults.last"), "w", encoding="utf-8") as out:
        out.write("\n".join(results + [summary]) + "\n")
    print(summary)
    sys.exit(0 if caught == len(FAULTS) else 1)


if __name__ == "__main__":
    main()
