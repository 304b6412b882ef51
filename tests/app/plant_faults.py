#!/usr/bin/env python3
"""Plants the faults the backup program's end-to-end oracle must catch, one at
a time: each puts one known fault back into the program, rebuilds, runs the
tests that should notice it and expects them to fail, then restores the
source. A fault that no test notices is a hole in the oracle.

Usage, from the source folder with a configured build/ (not run in CI: every
fault rebuilds the program):
    python3 tests/app/plant_faults.py [name-part]
The last result is kept in tests/app/plant_faults.last.
"""
import pathlib
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[2]
BUILD = ROOT / "build"
TARGETS = ["vorbex05", "vorbex05_test", "test_app_program_cases", "test_app_program_holds",
           "test_app_program", "test_app_backup_run"]

# (name, file, text in the program, text of the fault, ctest regex that must fail)
FAULTS = [
    ("no sweep of a killed run's staging folder", "app/run/backup_run.cpp",
     "if (!::SweepStaging(ZipDir()))", "if (false && !::SweepStaging(ZipDir()))", "StopMatrix|DaySequences"),
    ("a new archive's name made before it is whole", "app/run/run_finish.cpp",
     "  SetZipping(file);\n  view_.SetLabelText(TFormLabel::Label6, archive);",
     "  if (!FileExists(archive)) TFileStream(archive, fmCreate);\n  SetZipping(file);\n"
     "  view_.SetLabelText(TFormLabel::Label6, archive);", "StopMatrix"),
    ("SIGHUP left to its default", "app/program/main.cpp",
     "hangUp.sa_handler != SIG_IGN", "hangUp.sa_handler == SIG_IGN", "StopMatrix|ASighup"),
    ("the dump in the program's own process group", "app/run/dump_child.cpp",
     "TChildOutput::Keep, TChildGroup::Own", "TChildOutput::Keep, TChildGroup::Shared", "StopMatrix"),
    ("the batch in the program's own process group", "app/run/run_finish.cpp",
     "TChildOutput::Discard, TChildGroup::Own", "TChildOutput::Discard, TChildGroup::Shared", "StopMatrix"),
    ("a guardian that ends nothing", "platform/rtl/process.cpp",
     '"read -r _; kill -KILL 0"', '"read -r _"', "StopMatrix"),
    ("pruning that counts a day's folder without a table's archive", "app/run/backup_run.cpp",
     "if (!archives[i].empty() && kept < keepEntries", "if (kept < keepEntries", "DaySequences"),
    ("pruning that removes a table's newest archive", "app/run/backup_run.cpp",
     "if (!holdsNewest && DirectoryExists(entries[i]))", "if (DirectoryExists(entries[i]))", "DaySequences"),
    ("a stop that pruning does not see", "app/run/backup_run.cpp",
     "    if (RunStopRequested()) return;\n    AnsiString reason;\n    if (!MoveToTrash(entries[i], reason)) {",
     "    AnsiString reason;\n    if (!MoveToTrash(entries[i], reason)) {", "StopMatrix"),
    ("a paged rerun that leaves the earlier run's parts", "app/run/run_finish.cpp",
     "  if (whole) TrashStaleParts(table.Table, kept);", "", "DaySequences"),
    ("a paged table's parts archived one by one", "app/run/run_finish.cpp",
     "    if (!whole || RunStopRequested()) {", "    if (RunStopRequested()) {", "DaySequences|StopMatrix"),
    ("a dump without a read limit", "app/run/dump_child.cpp",
     "} else if (Clock::now() - lastWrite >= std::chrono::milliseconds(idleLimitMs)) {",
     "} else if (false) {", "AServerFrozenDuringADump"),
    ("the dump program's own packet limit", "app/run/dump_command.cpp",
     "  args.push_back(kLargestPacket);\n", "", "ARowLargerThan"),
    ("a run that backs up nothing and says nothing", "app/run/backup_run.cpp",
     "  if (dumpCount_ == 0 && failures_ == 0) NoteNothingBackedUp();", "", "NoTickMatchesATable|BadRowsSwitchOneShot"),
    ("a refused scheduled run that is not tried again", "app/engine/scheduler.cpp",
     "if (!LastRunRefused || !LastRunRefused()) state_.LastScheduledRunDay = today;",
     "state_.LastScheduledRunDay = today;", "AScheduledRunRefused"),
    ("old dumps trashed without a word", "app/run/backup_run.cpp",
     "    if (MoveToTrash(file, reason))\n      AddStampedLine(UpperCase(ExtractFileName(file)) + kOldDumpTrashedSuffix);\n"
     "    else\n      oldDumps_.emplace(ExtractFileName(file), reason);",
     "    if (!MoveToTrash(file, reason)) oldDumps_.emplace(ExtractFileName(file), reason);", "StopMatrix"),
    ("a database's folder made where it stays", "app/run/all_databases.cpp",
     "  const AnsiString staged = StageArchive(databaseFolder, reason);",
     "  const AnsiString staged = databaseFolder;", "StopMatrix|ASigkillWhileZippingADatabase"),
    ("an empty run that says the backup was made", "app/run/run_texts.h",
     '"CHYBA: nebyla zálohována žádná tabulka (žádná zaškrtnutá tabulka)"', '"nic"',
     "NoTickMatchesATable|PruningKeepsTheNewestBackups"),
    ("a write error without its cause", "platform/rtl/buffered_file_stream.cpp",
     'SWriteError + AnsiString(": ") + Utf8ToAnsi(std::strerror(error_))', "AnsiString(SWriteError)",
     "AFullZipFolder"),
]


def run(command):
    return subprocess.run(command, cwd=BUILD, shell=True, capture_output=True, text=True)


def main():
    only = sys.argv[1] if len(sys.argv) > 1 else ""
    lines = []
    caught = 0
    chosen = [f for f in FAULTS if only in f[0]]
    for name, file, text, fault, tests in chosen:
        path = ROOT / file
        source = path.read_text()
        if source.count(text) != 1:
            lines.append(f"NOT PLANTED  {name}: the text is not in {file} once")
            continue
        path.write_text(source.replace(text, fault))
        try:
            start = time.time()
            built = run("cmake --build . -j 4 --target " + " ".join(TARGETS))
            if built.returncode != 0:
                lines.append(f"NOT BUILT    {name}\n{built.stdout[-2000:]}")
                continue
            result = run(f"ctest -R '{tests}' -j 4")
            failed = result.returncode != 0
            caught += failed
            lines.append(f"{'caught' if failed else 'MISSED':12} {name} ({tests}, {time.time() - start:.0f} s)")
        finally:
            path.write_text(source)
        print(lines[-1], flush=True)
    run("cmake --build . -j 4 --target " + " ".join(TARGETS))
    summary = f"{caught} of {len(chosen)} planted faults caught"
    print(summary)
    if not only:
        (ROOT / "tests/app/plant_faults.last").write_text(
            "Last run of tests/app/plant_faults.py (" + time.strftime("%Y-%m-%d") + "):\n" + "\n".join(lines) +
            "\n" + summary + "\n")
    return 0 if caught == len(chosen) else 1


if __name__ == "__main__":
    sys.exit(main())
