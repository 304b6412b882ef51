// The backup of every database of the server: each database's tables are
// dumped, counted and archived into a folder of its own inside today's date
// folder. Databases of the server itself and those already backed up today
// are skipped, so a second start on the same day resumes where one stopped.
#include <array>
#include <string_view>

#include "app/engine/backup_engine.h"
#include "app/engine/backup_texts.h"
#include "app/engine/backup_view.h"
#include "app/engine/query_runs.h"
#include "app/engine/sql_names.h"
#include "app/run/archive_reading.h"
#include "app/run/archive_staging.h"
#include "app/run/backup_run.h"
#include "app/run/date_folder_owner.h"
#include "app/run/folder_lock.h"
#include "app/run/run_stop.h"
#include "app/run/run_texts.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/files.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/text.h"
#include "platform/rtl/trash.h"
#include "sql/dataset/connection.h"
#include "sql/dataset/query.h"
#include "util/routines/program_routines.h"

namespace {

constexpr std::array<std::string_view, 3> kSkippedDatabases = {"mysql", "test", "information_schema"};
// A protocol is read back only as far as this to look for failures.
constexpr std::int64_t kMaxProtocolBytes = 16 << 20;

// The text of the protocol's last line that is not blank, after its date and
// time.
AnsiString LastLineText(const AnsiString& protocol) {
  std::size_t end = protocol.find_last_not_of(" \r\n");
  if (end == AnsiString::npos) return "";
  const std::size_t start = protocol.find_last_of("\r\n", end);
  const AnsiString line = protocol.substr(start == AnsiString::npos ? 0 : start + 1, end + 1 - (start + 1));
  const std::size_t date = line.find(' ');
  const std::size_t time = date == AnsiString::npos ? date : line.find(' ', date + 1);
  return time == AnsiString::npos ? AnsiString() : line.substr(time + 1);
}

bool SkippedDatabase(const AnsiString& name) {
  for (std::string_view skipped : kSkippedDatabases)
    if (name == skipped) return true;
  return false;
}

}  // namespace

void TBackupRun::BackUpAllDatabases() {
  if (running_) return;
  TRunScope scope(running_);
  started_ = true;

  failedEarlier_ = FailedSinceStart();
  failures_ = 0;
  runFailures_.clear();
  keptDumps_.clear();
  // The folder names below are built from both texts; without them nothing can be saved.
  if (!FoldersChosen()) {
    view_.TerminateApplication();
    return;
  }
  ClearProtocol();
  TFolderLock lock;
  if (!LockFolders(lock, false)) {
    view_.TerminateApplication();
    return;
  }
  // A one-database program's backup of the day in the date folder would lose
  // its protocol or its folder to this backup: refused, and it stays.
  const AnsiString dateFolder = AddBackslash(ZipDir()) + Today();
  if (const AnsiString other = OneDatabaseBackupIn(dateFolder); !other.empty()) {
    NoteFailure(dateFolder, kOtherSourceText + other + ")");
    WriteProtocolFile();
    view_.TerminateApplication();
    return;
  }
  SweepStaging();
  BackUpEachDatabase();
  PackRunFailures();
  DropDeflated();
  view_.TerminateApplication();
}

// A database is backed up for the day when its folder is whole: its
// protocol archive, written last, ends with the line that says it names no
// failure, and every table archive in it holds a whole dump. An earlier
// version's protocol has no such line, and it archived what a failed dump
// left. A folder a one-database program made (its protocol names its
// source) holds its ticked tables only. A folder another program or an
// interrupted older run left otherwise is backed up again (and replaced
// once the new one is whole).
bool TBackupRun::DatabaseFolderWhole(const AnsiString& folder) {
  const AnsiString protocol = AddBackslash(folder) + kProtocolArchive;
  if (!FileExists(protocol)) return false;
  const AnsiString text = FirstMemberStart(protocol, kMaxProtocolBytes);
  // A one-database program sharing the ZIP folder backed up only its ticked tables there.
  if (LastLineText(text) != kDatabaseWholeLine || NamesSource(text)) return false;
  for (const AnsiString& entry : FindEntries(folder, "*"))
    if (!SameText(ExtractFileName(entry), kProtocolArchive) && !ArchiveHoldsWholeDump(entry)) return false;
  return true;
}

void TBackupRun::BackUpEachDatabase() {
  TZConnection& connection = engine_.Connection();
  TZQuery databaseQuery(nullptr);
  TZQuery tableQuery(nullptr);
  databaseQuery.SetConnection(&connection);
  tableQuery.SetConnection(&connection);

  std::vector<AnsiString> databases;
  try {
    EnsureConnected();
    databases = ColumnValues(databaseQuery, "show databases", "Database");
  } catch (const Exception& e) {
    NoteRunFailure(kDatabaseListFailedLine + e.Message());
    return;
  }
  TFolderNames folderNames;
  // A stop that comes before the first database is begun backed up nothing,
  // and says so, whether it came before the run or while it listed them.
  bool begun = false;
  for (const AnsiString& database : databases) {
    if (RunStopRequested()) {
      NoteRunFailure(begun ? kStoppedLine : kStoppedBeforeRunLine);
      return;
    }
    if (SkippedDatabase(database)) continue;
    // Claimed for every database in the server's order, so a second start
    // on the same day finds the same folders.
    const AnsiString folderName = folderNames.Claim(database);
    const AnsiString databaseFolder = AddBackslash(ZipDir()) + Today() + PathDelim + folderName;
    if (DirectoryExists(databaseFolder) && DatabaseFolderWhole(databaseFolder)) continue;
    begun = true;
    if (!BackUpDatabase(databaseQuery, tableQuery, database, folderName, databaseFolder)) return;
  }
}

// One database into its folder; false when a stop ended the run.
bool TBackupRun::BackUpDatabase(TZQuery& databaseQuery, TZQuery& tableQuery, const AnsiString& database,
                                const AnsiString& folderName, const AnsiString& databaseFolder) {
  TZConnection& connection = engine_.Connection();
  ClearProtocol();
  const int failuresBefore = failures_;
  AddStampedLine("***** " + UpperCase(database) + " *****");
  AddLine("");
  if (folderName != database) AddStampedLine(UpperCase(database) + kSavedAsInfix + folderName);
  try {
    connection.Disconnect();
    connection.SetDatabase(database);
    connection.Connect();
    view_.ClearTables();
    for (const AnsiString& table : ColumnValues(tableQuery, "show tables", kTablesColumnPrefix + database)) {
      view_.AddTable(table);
      view_.SetTableChecked(view_.TableCount() - 1, true);
    }
  } catch (const Exception& e) {
    // The database gets no folder, so a later start tries it again.
    NoteRunFailure(UpperCase(database) + kFailedSuffix + e.Message());
    return true;
  }
  unarchived_.clear();
  ownDumps_.clear();
  // Dumps an earlier database of this run could not archive keep their names.
  dumpNames_ = TDumpNames(keptDumps_);
  TrashOldDumps();

  dumpCount_ = 0;
  for (int i = 0; i < view_.TableCount() && !RunStopRequested(); ++i)
    if (view_.TableChecked(i)) DumpTable(databaseQuery, view_.TableName(i), 0);
  ReportOldDumps();
  if (RunStopRequested()) {
    NoteStop();
    return false;
  }

  // No table dumped: no folder, and the database's protocol goes into no archive of its own.
  if (ownDumps_.empty()) {
    KeepUnarchivedProtocol(failuresBefore);
    return true;
  }
  SaveProtocol();
  if (!engine_.State().ZipDumps) return true;
  // The folder is made whole in the staging folder and then takes its name.
  AnsiString reason;
  const AnsiString staged = StageArchive(databaseFolder, reason);
  if (staged.empty() || !CreateFolderChain(staged)) {
    EndStaging(ExtractFileDir(databaseFolder));
    NoteFailure(database, reason);
    KeepUnarchivedProtocol(failuresBefore);
    KeepUnarchivedDumps();
    return true;
  }
  ShowZipStatus();
  ZipIntoFolder(staged, 0);
  HideZipStatus(false);
  ReportUnarchived();
  const bool stopped = RunStopRequested();
  if (!stopped) {
    KeepEarlierArchives(databaseFolder, staged);
    const int failures = failures_ - failuresBefore;
    AddStampedLine(failures == 0 ? AnsiString(kDatabaseWholeLine) : kDatabaseFailuresLine + IntToStr(failures));
  }
  const bool committed =
      !stopped && PackProtocol(staged) && CommitDatabaseFolder(database, staged, databaseFolder);
  if (!committed) DropStaged(staged);
  EndStaging(ExtractFileDir(databaseFolder));
  if (stopped) {
    NoteFailure(database, kDatabaseFolderDroppedText);
    NoteStop();
    return false;
  }
  if (!committed) {
    KeepUnarchivedProtocol(failuresBefore);
    KeepUnarchivedDumps();
    return true;
  }
  DeleteArchivedDumps();
  KeepUnarchivedDumps();
  return true;
}

// A table archived earlier today that this run did not archive anew keeps
// that archive: it goes into the new folder (which replaces the old one)
// under its name, named in the protocol. One that does not open is no backup.
void TBackupRun::KeepEarlierArchives(const AnsiString& databaseFolder, const AnsiString& staged) {
  if (!DirectoryExists(databaseFolder)) return;
  for (const AnsiString& entry : FindEntries(databaseFolder, AnsiString("*") + kArchiveExtension)) {
    const AnsiString name = ExtractFileName(entry);
    const AnsiString target = AddBackslash(staged) + name;
    if (SameText(name, kProtocolArchive) || FileExists(target) || !ArchiveOpens(entry)) continue;
    AnsiString reason;
    if (LinkArchive(entry, target, reason))
      AddStampedLine(UpperCase(name) + kEarlierArchiveKeptSuffix);
    else
      NoteFailure(name, kEarlierArchiveLostText + reason);
  }
}

// A folder that was not whole gives way to the new one.
bool TBackupRun::CommitDatabaseFolder(const AnsiString& database, const AnsiString& staged,
                                      const AnsiString& databaseFolder) {
  AnsiString reason;
  if (DirectoryExists(databaseFolder) && !MoveToTrash(databaseFolder, reason)) {
    NoteRunFailure(UpperCase(database) + kFailedSuffix + kIncompleteFolderStaysText + reason);
    return false;
  }
  if (CommitStaged(staged, databaseFolder, reason)) return true;
  NoteRunFailure(UpperCase(database) + kFailedSuffix + reason);
  return false;
}

// Dumps this database could not archive stay in the work folder for the
// rest of the run: the next database neither trashes nor overwrites them.
void TBackupRun::KeepUnarchivedDumps() {
  for (const AnsiString& name : ownDumps_)
    if (FileExists(AddBackslash(WorkDir()) + name)) keptDumps_.insert(name);
}

// A database's protocol that reaches no archive would be dropped when the next
// database begins: when it names a failure, the run's protocol takes it whole.
void TBackupRun::KeepUnarchivedProtocol(int failuresBefore) {
  if (failures_ == failuresBefore) return;
  const auto hold = LockStopWatch();
  for (int i = 0; i < protocol_.Count(); ++i) runFailures_.push_back(protocol_[i]);
}

// A failure outside any database's protocol: the run's own protocol gets it.
void TBackupRun::NoteRunFailure(const AnsiString& text) {
  const TDateTime now = engine_.CurrentTime();
  const AnsiString line = DateToStr(now) + " " + TimeToStr(now) + " " + text;
  AddLine(line);
  AddLine(" ");
  runFailures_.push_back(line);
  ++failures_;
}

// The failures that belong to no database go into a protocol of the run in
// today's date folder, beside the databases' folders (their names never take
// the protocol archive's name).
void TBackupRun::PackRunFailures() {
  if (runFailures_.empty()) return;
  const bool stopped = RunStopRequested();
  {
    const auto hold = LockStopWatch();
    protocol_.Clear();
    protocolFile_ = AddBackslash(WorkDir()) + kProtocolFile;
    // A stopped run packs nothing more: the failures join the protocol it
    // left in the work folder.
    if (stopped && FileExists(protocolFile_)) {
      try {
        protocol_.LoadFromFile(protocolFile_);
      } catch (const Exception&) {
        // Then the file holds the failures alone, as after a run that went on.
      }
    }
    for (const AnsiString& line : runFailures_) protocol_.Add(line);
    protocol_.Add(" ");
  }
  protocolSaveFailed_ = false;
  if (!engine_.State().ZipDumps || stopped) {
    WriteProtocolFile();
    return;
  }
  const AnsiString dateFolder = AddBackslash(ZipDir()) + Today();
  CreateFolderChain(dateFolder);
  PackProtocol(dateFolder);
}
