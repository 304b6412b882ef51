#!/usr/bin/env python3
"""Plants the faults the backup program's end-to-end oracle must catch, one at
a time: each puts one known fault back into the program. See
tests/support/plant_faults.py.

    python3 tests/app/plant_faults.py [part of a fault's name]
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import plant_faults  # noqa: E402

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
    ("a dump's member deflated beside it left in the work folder", "app/run/dump_deflate.cpp",
     "  DeleteFile(job.DataFile);\n", "", "StopMatrix"),
    ("SIGHUP left to its default", "app/program/main.cpp",
     "hangUp.sa_handler != SIG_IGN", "hangUp.sa_handler == SIG_IGN", "StopMatrix|ASighup"),
    ("the dump in the program's own process group", "app/run/dump_child.cpp",
     "TChildOutput::Keep, TChildGroup::Own", "TChildOutput::Keep, TChildGroup::Shared", "StopMatrix"),
    ("the batch in the program's own process group", "app/run/run_finish.cpp",
     "TChildOutput::Discard, TChildGroup::Own", "TChildOutput::Discard, TChildGroup::Shared", "StopMatrix"),
    ("a guardian that ends nothing", "platform/rtl/process.cpp",
     '"read -r _; kill -KILL 0"', '"read -r _"', "StopMatrix"),
    ("pruning that counts a day's folder without a table's archive", "app/run/backup_run.cpp",
     "if (backup && ++kept == keepEntries)", "if (++kept == keepEntries)", "DaySequences"),
    ("pruning that removes a table's newest archive", "app/run/backup_run.cpp",
     "if (!holdsNewest(i) && DirectoryExists(entries[i]))", "if (DirectoryExists(entries[i]))", "DaySequences"),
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
    ("a dump's member deflated ahead with no room for its header", "app/run/backup_run.cpp",
     "ZipLocalHeaderSize(part.ResultFile, ArchiveStoreOptions(part.Paged))", "0", "EachArchiveByteIsWrittenOnce"),
    ("the row count taken only after the dump", "app/run/backup_run.cpp",
     "    if (countTried || RunStopRequested() || FileSize(part.ResultFile) <= 0) return;", "    return;",
     "TheRowCountIsTakenWhileTheDumpIsWritten"),
    ("a count that failed during the dump not taken again", "app/run/backup_run.cpp",
     "    } catch (const Exception&) {\n      query.Close();\n    }\n  });",
     "    } catch (const Exception&) {\n      query.Close();\n      rows = 0;\n    }\n  });", "ACountThatFailsMarksTheLine"),
    ("a second run of the day copies its members into the archives", "archive/ab_zip_archive.cpp",
     "  if (action != iaAdd && action != iaReplace) return false;", "  if (action != iaAdd) return false;",
     "EachArchiveByteIsWrittenOnce"),
    ("paged parts that leave out the rows at their bounds", "app/run/dump_command.cpp",
     '"id IS NULL OR id <= " + *upper', '"id IS NULL OR id < " + *upper', "EveryPagedTableWhateverItsId"),
    ("paged part 1 without the rows whose id is NULL", "app/run/dump_command.cpp",
     '"id IS NULL OR id <= " + *upper', '"id <= " + *upper', "EveryPagedTableWhateverItsId"),
    ("a table paged by an id that is no whole number", "app/run/backup_run.cpp",
     "  if (types.size() != 1) return false;", "  return types.size() == 1;", "EveryPagedTableWhateverItsId"),
    ("paged parts not checked against the table's count", "app/run/backup_run.cpp",
     "  if (known && inParts == counted) return true;", "  return true;", "PagedPartsThatDoNotAddUp"),
    ("the README's paged restore reads an archive's name as a mask", "README.md",
     'done | sort -n | cut -f2- | while IFS= read -r f; do unzip -p /dev/stdin <"$f" | mariadb "$db"; done',
     'done | sort -n | cut -f2- | while IFS= read -r f; do unzip -p "$f" | mariadb "$db"; done',
     "EveryPagedTableWhateverItsId"),
    ("pruning that takes an archive's name for a backup", "app/run/backup_run.cpp",
     "      at->second = ArchiveWhole(at->first);", "      at->second = true;", "PruningCountsOnlyWholeArchives"),
    ("pruning that reads only an archive's headers", "app/run/backup_run.cpp",
     "      at->second = ArchiveWhole(at->first);", "      at->second = ArchiveOpens(at->first);",
     "PruningCountsOnlyWholeArchives"),
    ("an earlier version's scratch files never swept", "app/run/backup_run.cpp",
     "  for (const AnsiString& folder : {ZipDir(), WorkDir()})\n", "  for (const AnsiString& folder : {AnsiString()})\n",
     "PruningCountsOnlyWholeArchives"),
    ("a scratch file a process holds open swept", "app/run/earlier_scratch.cpp",
     "        !open.count({st.st_dev, st.st_ino}) &&", "", "PruningCountsOnlyWholeArchives"),
]


if __name__ == "__main__":
    sys.exit(plant_faults.main(__file__, FAULTS, TARGETS))
