#!/usr/bin/env python3
"""Plants faults in the settings files (their encoding, writes, lock, shared
rights and killed writers) one at a time, rebuilds the suite that should
catch each and runs it: every fault must make it fail. A fault no test
catches is a hole in the tests. Not run in CI (each fault is a rebuild); its
last result is kept in plant_faults.last beside it.

    python3 tests/platform/rtl/plant_faults.py [BUILD_DIR]   (default: build)
"""
import os
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[3]
BUILD = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build").resolve()

INI = ("test_rtl_ini", "tests/platform/rtl/test_rtl_ini", "*")
SWEEP = ("test_rtl_ini_sweep", "tests/platform/rtl/test_rtl_ini_sweep", "*")
# Needs the throwaway MariaDB server: run through ctest, which starts it.
WINDOW = ("test_app_window_settings", None, "WindowSettings")

# (what, file, text as it is, text with the fault, suite)
FAULTS = [
    ("a write does not say the encoding its bytes alone would lose", "platform/rtl/ini_encoding.cpp",
     "  if (GuessIniEncoding(JoinIniFile(text)) == text.encoding) return;",
     "  return;", SWEEP),
    ("the encoding comment line is not read", "platform/rtl/ini_encoding.cpp",
     "  if (mark) return *mark;", "", INI),
    ("a capital after a small letter is Windows-1250 text", "platform/rtl/ini_encoding.cpp",
     "  if (u_islower(before) && u_isupper(a)) return false;", "", SWEEP),
    ("a sign inside a word is Windows-1250 text", "platform/rtl/ini_encoding.cpp",
     "  if (!u_isalpha(b)) return !u_isalpha(after) && !u_isalpha(before);", "  if (!u_isalpha(b)) return true;", SWEEP),
    ("\"Ě\" after a vowel is Czech text", "platform/rtl/ini_encoding.cpp",
     ".find(before) != std::u16string_view::npos)\n    return false;", ".find(before) != std::u16string_view::npos)\n    return true;", SWEEP),
    ("a small letter among capitals is UTF-8 text", "platform/rtl/ini_encoding.cpp",
     "  if (SmallAmongCapitals(chars, i)) return TVerdict::Against;", "", SWEEP),
    ("a lone CR ends no line", "platform/rtl/ini_encoding.cpp",
     "  const size_t firstEnd = body.find_first_of(\"\\r\\n\");", "  const size_t firstEnd = body.find('\\n');", INI),
    ("only the first copy of a section is searched", "platform/rtl/ini_files.cpp",
     "      if (key && AnsiSameText(*key, ident)) return i;\n    }\n  return kNone;",
     "      if (key && AnsiSameText(*key, ident)) return i;\n      break;\n    }\n  return kNone;", INI),
    ("a killed writer's copy is not swept", "platform/rtl/file_replace.cpp",
     "  SweepTemporaryCopies(path);\n  const std::string temp", "  const std::string temp", INI),
    ("a copy that cannot keep the owner replaces the file all the same", "platform/rtl/file_replace.cpp",
     "    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {",
     "    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && false) {", INI),
    ("a file the writer cannot open for reading is not locked", "platform/rtl/file_replace.cpp",
     "    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);",
     "    fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);", INI),
    ("a file replaced while waiting for its lock is taken as locked", "platform/rtl/file_replace.cpp",
     "SameFile(locked, now)) return;", "true) return;", INI),
    ("a shorter text in place leaves the old tail", "platform/rtl/file_replace.cpp",
     "  if (!error && ::ftruncate(fd, off_t(bytes.size())) != 0) error = errno;\n  const int closed",
     "  const int closed", INI),
    ("a folder the program cannot read exactly is backed up all the same", "app/window/main_form_util.cpp",
     "    if (FormStorage1->ReadInexactly(FormStorage1->IniSection(), key, text)) return key;", "", WINDOW),
]


def run(command, **kw):
    return subprocess.run(command, cwd=BUILD, capture_output=True, text=True, errors="replace", **kw)


def plant(what, file, old, new, suite):
    path = ROOT / file
    original = path.read_text()
    if original.count(old) != 1:
        return f"NOT PLANTED ({original.count(old)} matches in {file})"
    path.write_text(original.replace(old, new))
    try:
        target, program, pattern = suite
        built = run(["ninja", "-j", "3", target])
        if built.returncode != 0:
            return "does not build"
        if program is None:
            result = run(["ctest", "-R", pattern], timeout=1800)
            failed = sum(1 for line in result.stdout.splitlines() if "***Failed" in line)
            return f"caught ({failed} failing tests)" if result.returncode != 0 else "MISSED"
        result = run([program, f"--gtest_filter={pattern}"], env={**os.environ, "GTEST_BRIEF": "1"}, timeout=1800)
        failed = {line[13:].split(",")[0].split(" (")[0] for line in result.stdout.splitlines()
                  if line.startswith("[  FAILED  ] ") and "listed below" not in line}
        if "[==========]" not in result.stdout:
            return "no test ran"
        return f"caught ({len(failed)} failing tests)" if result.returncode != 0 else "MISSED"
    finally:
        path.write_text(original)


def main():
    lines = []
    for number, (what, file, old, new, suite) in enumerate(FAULTS, 1):
        outcome = plant(what, file, old, new, suite)
        line = f"{number:2}. {what} ({file}): {outcome}"
        print(line, flush=True)
        lines.append(line)
    # Leave the build as the sources are.
    run(["ninja", "-j", "3", "test_rtl_ini", "test_rtl_ini_sweep", "test_app_window_settings"])
    missed = [l for l in lines if "caught" not in l]
    summary = f"{len(lines) - len(missed)} of {len(lines)} planted faults caught"
    print(summary)
    (pathlib.Path(__file__).with_name("plant_faults.last")).write_text("\n".join(lines + [summary]) + "\n")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
