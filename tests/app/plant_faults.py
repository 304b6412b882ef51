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
    ("a dump's member deflated ahead with no room for its header", "app/run/backup_run.cpp",
     "ZipLocalHeaderSize(part.ResultFile, ArchiveStoreOptions(part.Paged))", "0", "EachArchiveByteIsWrittenOnce"),
    ("the row count taken only after the dump", "app/run/backup_run.cpp",
     "    if (countTried || RunStopRequested() || FileSize(part.ResultFile) <= 0) return;", "    return;",
     "TheRowCountIsTakenWhileTheDumpIsWritten"),
    ("a count that failed during the dump not taken again", "app/run/backup_run.cpp",
     "    } catch (const Exception&) {\n      query.Close();\n    }\n  });",
     "    } catch (const Exception&) {\n      query.Close();\n      rows = 0;\n    }\n  });", "ACountThatFailsMarksTheLine"),
    ("stored ticks read by the plain name alone", "app/engine/table_choices.cpp",
     "view_.SetTableChecked(i, StoredTick(i));",
     "view_.SetTableChecked(i, settings_.ReadString(view_.TableName(i), kFalse) == kTrue);",
     (["test_app_engine", "test_app_window_settings", "vorbex05"], "TableChoicesTest|WindowSettings.CaseTwins")),
    ("case twins share one key", "app/engine/table_choices.cpp",
     "    const bool twin = !CaseTwins(i).empty();", "    const bool twin = false;",
     (["test_app_engine", "test_app_window_settings", "vorbex05"], "TableChoicesTest|WindowSettings.CaseTwins")),
    ("a plain key case twins share is taken as the tick of each", "app/engine/table_choices.cpp",
     "    if (!settings_.ValueExists(CaseTwinKey(twin))) {", "    if (false) {",
     (["test_app_engine", "test_app_window_settings", "vorbex05"], "TableChoicesTest|WindowSettings.CaseTwins")),
    ("a table whose choice is unclear left out in silence", "app/run/backup_run.cpp",
     "    else if (!view_.TableChecked(i) && engine_.ChoiceUnclear(table))", "    else if (false)",
     (["test_app_window_settings", "vorbex05"], "WindowSettings.CaseTwins")),
    ("a folder read in doubt made all the same", "app/run/backup_run.cpp",
     "  const AnsiString doubtful = unreadable.empty() ? view_.DoubtfulFolderKey() : AnsiString();",
     "  const AnsiString doubtful;", (["test_app_window_settings", "vorbex05"], "WindowSettings")),
    ("a second run of the day copies its members into the archives", "archive/ab_zip_archive.cpp",
     "  if (action != iaAdd && action != iaReplace) return false;", "  if (action != iaAdd) return false;",
     "EachArchiveByteIsWrittenOnce"),
    ("a second database's backup put over the first's in a shared ZIP folder", "app/run/backup_run.cpp",
     "  const AnsiString other = OtherSourceIn(dateFolder, own);", "  const AnsiString other;",
     "TwoDatabasesSharing|AScheduledRunRefused"),
    ("a database's folder holding another server's backup replaced", "app/run/backup_run.cpp",
     "  if (!third.empty()) {", "  if (false) {", "TwoDatabasesSharing"),
    ("an earlier version's date folder judged by its protocol alone", "app/run/date_folder_owner.cpp",
     "    if (host != own.Host || database != own.Database) return", "    if (false) return", "TwoDatabasesSharing"),
    ("a killed run's staging in a database's folder never swept", "app/run/archive_staging.cpp",
     "  sweep(zipFolder, 2);", "  sweep(zipFolder, 1);", "TwoDatabasesSharing"),
    ("an all-databases rerun that trashes today's good archive", "app/run/all_databases.cpp",
     "    KeepEarlierArchives(databaseFolder, staged);\n", "", "AllDatabasesRerunsKeep"),
    ("the failure mark matched anywhere in a database's protocol", "app/run/all_databases.cpp",
     "  const bool clean = last == kDatabaseWholeLine ||", "  const bool clean = false ||", "AllDatabasesRerunsKeep"),
    ("a program's exit code that tells only its last run", "app/run/backup_run.cpp",
     "  failedEarlier_ = FailedSinceStart();\n  // A run tried again", "  // A run tried again", "AFailedRunIsStillTold"),
    ("/B:* with a time that blames the ticks", "app/engine/startup.cpp",
     "    state_.AllDatabasesScheduled = state_.AllDatabases;\n", "", "AllDatabasesWithATime"),
    ("a stop during the dumps that names no table it left", "app/run/backup_run.cpp",
     "    ReportUnarchived();\n    for (; next < view_.TableCount(); ++next)\n"
     "      if (chosen(next)) NoteFailure(view_.TableName(next), kNotDumpedStoppedText);\n", "",
     "SigtermDuringTheDumpsNames"),
    ("a stop during the transfer left out of the archived protocol", "app/run/backup_run.cpp",
     "      if (packsProtocol) PackStopRecord(dateFolder);\n", "", "SigtermDuringTheTransfer"),
    ("a retried run that trashes its own refusal as an earlier run's file", "app/run/backup_run.cpp",
     "  if (retry) keptDumps_.insert(kProtocolFile);\n", "", "AScheduledRunRefused"),
    ("a dump waiting for a table lock ended as a frozen server", "app/run/dump_child.cpp",
     "      if (waitsForLock(child.Pid())) {", "      if (false) {", "ADumpWaitingForATableLock"),
]


if __name__ == "__main__":
    sys.exit(plant_faults.main(__file__, FAULTS, TARGETS))
