// The first half of a backup run: the folder check, the switches of the run,
// pruning of the ZIP folder's dated entries, removal of old dumps and the
// dump of every ticked table, part by part, with its protocol lines.
#include "app/run/backup_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

#include "app/engine/backup_engine.h"
#include "app/engine/backup_texts.h"
#include "app/engine/backup_view.h"
#include "app/engine/query_runs.h"
#include "app/engine/sql_names.h"
#include "app/run/archive_reading.h"
#include "app/run/archive_staging.h"
#include "app/run/dump_child.h"
#include "app/run/dump_rows.h"
#include "app/run/dump_session.h"
#include "app/run/earlier_scratch.h"
#include "app/run/folder_lock.h"
#include "app/run/run_stop.h"
#include "app/run/run_texts.h"
#include "platform/rtl/files.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/process.h"
#include "platform/rtl/scratch_files.h"
#include "platform/rtl/text.h"
#include "platform/rtl/trash.h"
#include "sql/dataset/connection.h"
#include "sql/dataset/query.h"
#include "util/routines/file_finder.h"
#include "util/routines/program_routines.h"

namespace {

// The test build's pause after each pruned folder.
constexpr std::uint32_t kPrunePauseMs = 200;
// A dump's member deflated beside it: the dump's name with this added.
constexpr const char* kDeflatedSuffix = ".deflate";

}  // namespace

std::vector<AnsiString> FindEntries(TFindFile& finder, const AnsiString& folder, const AnsiString& filter) {
  finder.SetDirectory(folder);
  finder.SetFilter(filter);
  finder.Execute();
  std::vector<AnsiString> entries;
  for (int i = 0; i < finder.Files()->Count(); ++i) entries.push_back(finder.Files()->Strings(i));
  return entries;
}

std::vector<AnsiString> FindEntries(const AnsiString& folder, const AnsiString& filter) {
  TFindFile finder(nullptr);
  finder.SetAttributes(ffDirectory);
  return FindEntries(finder, folder, filter);
}

std::vector<AnsiString> TBackupRun::Entries(const AnsiString& folder, const AnsiString& filter) {
  return FindEntries(*finder_, folder, filter);
}

void TBackupRun::BackUpTickedTables() {
  if (running_) return;
  TRunScope scope(running_);
  // One guardian watches every dump and batch of the run.
  const TGroupGuardianHold guardian;
  started_ = true;

  failedEarlier_ = FailedSinceStart();
  // A run tried again after a refusal keeps the refusal in its protocol.
  const bool retry = refused_;
  failures_ = retry ? 1 : 0;
  refused_ = false;
  unarchived_.clear();
  ownDumps_.clear();
  keptDumps_.clear();
  archivedTables_ = 0;
  dumpNames_ = TDumpNames();
  const bool allTablesMode = engine_.Settings().ReadString(kAllTablesKey, kFalse) != kFalse;
  if (!FoldersChosen()) return;
  const TSwitch keep = FindSwitch(engine_.Params(), "/P:", kTextValueChars);
  const int keepEntries = keep.found ? StrToIntDef(keep.value, 0) : 0;
  const bool runBatches = FindSwitch(engine_.Params(), "/BAT").found;
  if (!retry) {
    ClearProtocol();
    AddStampedLine(SourceHeadLine(Source()));
    AddStampedLine(kProgramLineStart + engine_.Files().IniFile);
    AddLine("");
  }
  TFolderLock lock;
  if (!LockFolders(lock, retry)) {
    EndRun();
    return;
  }
  SweepStaging();
  AnsiString dateFolder = AddBackslash(ZipDir()) + Today();
  const bool datedFolderLayout = engine_.State().ZipDumps && engine_.State().RowsPerPart <= 0;
  if (datedFolderLayout && !ChooseBackupFolder(dateFolder)) {
    EndRun();
    return;
  }
  // The protocol file of a retried run is its own refusal, no earlier run's.
  if (retry) keptDumps_.insert(kProtocolFile);
  TrashOldDumps();

  dumpCount_ = 0;
  pagedTables_.clear();
  const bool kalmirDatabase = StrLeft(engine_.Connection().Database(), 6) == kDefaultDatabase;
  auto chosen = [&](int i) {
    return view_.TableChecked(i) &&
           (!allTablesMode || !kalmirDatabase || engine_.Kontrola_vylouceni(view_.TableName(i)));
  };
  int next = 0;
  for (; next < view_.TableCount() && !RunStopRequested(); ++next) {
    const AnsiString table = view_.TableName(next);
    if (chosen(next))
      DumpTable(engine_.Query(), table, engine_.State().RowsPerPart);
    else if (!view_.TableChecked(next) && engine_.ChoiceUnclear(table))
      NoteFailure(table, kChoiceUnclearPrefix + table + kChoiceUnclearSuffix);
  }
  ReportOldDumps();
  if (RunStopRequested()) {
    // Each table the stop left without an archive is named: its dump stays, or none was made.
    for (const AnsiString& dump : ownDumps_) unarchived_.emplace(AddBackslash(WorkDir()) + dump, kStoppedText);
    ReportUnarchived();
    for (; next < view_.TableCount(); ++next)
      if (chosen(next)) NoteFailure(view_.TableName(next), kNotDumpedStoppedText);
    NoteStop();
    EndRun();
    return;
  }
  if (dumpCount_ == 0 && failures_ == 0) NoteNothingBackedUp();

  // The dated-names layout has no archive for the protocol: it stays.
  const bool packsProtocol = dumpCount_ > 0 && datedFolderLayout;
  if (dumpCount_ > 0) {
    SaveProtocol();
    if (engine_.State().ZipDumps) {
      ShowZipStatus();
      if (packsProtocol) {
        ZipIntoFolder(dateFolder, runBatches ? 11 : 0);
        HideZipStatus(runBatches);
      } else {
        ZipPartsWithDatedNames();
      }
      ReportUnarchived();
      // A stopped run keeps what it did not archive and packs nothing more.
      if (RunStopRequested()) {
        DeleteArchivedDumps();
        NoteStop();
        EndRun();
        return;
      }
    }
  }
  // Old backups go only once this run's archives are in place, and the
  // protocol packed last names them.
  if (keepEntries > 0) Prune(keepEntries);
  if (packsProtocol) {
    KeepEarlierProtocol(dateFolder + PathDelim + kProtocolArchive);
    PackProtocol(dateFolder);
  }
  if (dumpCount_ > 0 && engine_.State().ZipDumps) DeleteArchivedDumps();
  if (RunStopRequested()) {
    NoteStop();
    EndRun();
    return;
  }
  if (runBatches) {
    const int failuresBefore = failures_;
    RunBatches(keepEntries);
    // A stop cut the transfer short: no more commands ran. The archived
    // protocol gets the stop and the cut command too.
    if (RunStopRequested()) {
      NoteStop();
      if (packsProtocol) PackStopRecord(dateFolder);
      EndRun();
      return;
    }
    // The upload took the protocol as it stood; the archive gets the batches' failures too.
    if (packsProtocol && failures_ > failuresBefore) PackProtocol(dateFolder);
  }
  EndRun();
}

// A one-shot run that cannot start leaves nothing to wait for: the program ends.
// A folder whose stored name could not be read exactly would send the
// backup to a folder of another name: the run names it and does not start.
// Nor does one whose name was read in an encoding the file did not say,
// where the folder is not there and that reading is in doubt.
bool TBackupRun::FoldersChosen() {
  const AnsiString unreadable = view_.UnreadableFolderKey();
  const AnsiString doubtful = unreadable.empty() ? view_.DoubtfulFolderKey() : AnsiString();
  if (!view_.WorkFolder().empty() && !view_.ZipFolder().empty() && unreadable.empty() && doubtful.empty())
    return true;
  AnsiString message = kChooseFoldersMessage;
  if (!unreadable.empty()) message = kUnreadableFolderMessage + unreadable;
  if (!doubtful.empty()) message = kDoubtfulFolderMessage + doubtful;
  view_.ShowMessage(message, TMessageIcon::Stop);
  ++failures_;
  if (engine_.State().OneShotMode) view_.TerminateApplication();
  return false;
}

// A second run on the same folders would cut the dumps and archives of the
// first: it names the run that holds them and does nothing. A ZIP folder
// that is not there yet is made first, so the run that will make it holds
// it from the start as well. The refusal goes into the work folder's
// protocol file when only the ZIP folder is held; a run tried again (by the
// schedule) is refused silently, its first refusal already named.
bool TBackupRun::LockFolders(TFolderLock& lock, bool retry) {
  if (engine_.State().ZipDumps) CreateFolderChain(ZipDir());
  AnsiString busy, holder;
  if (lock.Take({WorkDir(), ZipDir()}, busy, holder)) return true;
  refused_ = true;
  if (retry) return false;
  NoteFailure(busy, kFolderBusyText + holder + ")");
  if (lock.Take({WorkDir()}, busy, holder)) WriteProtocolFile();
  return false;
}

// A program of another database sharing the ZIP folder may have backed up
// into today's date folder first: its archives and protocol stay, and this
// run's go into a folder of this database's name inside (as in the
// all-databases layout), named in the protocol. Where that folder holds yet
// another source's backup (a database of that name on another server), the
// run names it and backs up nothing; the work folder's protocol keeps the
// refusal.
bool TBackupRun::ChooseBackupFolder(AnsiString& dateFolder) {
  const TBackupSource own = Source();
  const AnsiString other = OtherSourceIn(dateFolder, own);
  if (other.empty()) return true;
  const AnsiString folder = AddBackslash(dateFolder) + SafeFileName(own.Database);
  // The all-databases backup's folder of this very database is that backup's, not this program's.
  const AnsiString third = other == kAllDatabasesSource && AllDatabasesFolder(folder) ? AnsiString(kAllDatabasesSource)
                                                                                     : OtherSourceIn(folder, own);
  if (!third.empty()) {
    NoteFailure(folder, kOtherSourceText + third + ")");
    WriteProtocolFile();
    return false;
  }
  AddStampedLine(dateFolder + kOtherSourceInfix + other + kOwnFolderInfix + folder);
  AddLine(" ");
  dateFolder = folder;
  return true;
}

TBackupSource TBackupRun::Source() const {
  TZConnection& connection = engine_.Connection();
  return {connection.HostName(), connection.Port(), connection.Database()};
}

// What a killed run left half made goes before anything else, and so do the
// scratch files an earlier version left in the folders.
void TBackupRun::SweepStaging() {
  if (!::SweepStaging(ZipDir())) NoteFailure(StagingFolderOf(ZipDir()), kStagingNotSweptText);
  const AnsiString workStaging = StagingFolderOf(WorkDir());
  if (DirectoryExists(workStaging) && !DeleteTree(workStaging)) NoteFailure(workStaging, kStagingNotSweptText);
  // Archives, and the scratch files beside them, are made in the ZIP folder's
  // date and database folders; dumps only in the work folder itself.
  for (const auto& [folder, dated] : {std::pair{ZipDir(), true}, std::pair{WorkDir(), false}})
    for (const TSweptScratch& file : SweepEarlierScratch(folder, dated))
      AddStampedLine(file.path + (file.trashed ? kEarlierScratchSweptSuffix : kEarlierScratchStaysText + file.reason));
}

// Dated entries are those whose name starts with eight characters that read
// as a nonzero number; a dated folder that holds a whole archive of one of
// this database's tables (it
// opens and its data give their CRC: a name alone, say a 0-byte file a
// killed earlier version left, is no backup) is a kept backup. The newest
// keepEntries kept backups stay, today's among them, and so does every
// dated entry newer than the oldest of them. Of the older
// dated folders, each goes to the trash (named in the protocol as removed or
// as a failure) unless it holds the newest whole archive of some table: a table
// whose later runs failed keeps its last backup. A day that archived no
// table (a failed run leaves its protocol alone) counts for nothing, and
// while fewer backups are kept than asked for nothing goes. Dated files stay.
void TBackupRun::Prune(int keepEntries) {
  TStringList entries;
  for (const AnsiString& entry : Entries(ZipDir(), "*")) entries.Add(entry);
  entries.Sort();
  for (int i = entries.Count() - 1; i >= 0; --i) {
    AnsiString name = ReplaceAllText(entries[i], ZipDir(), "");
    name = StringReplace(name, AnsiString(1, PathDelim), "", rfReplaceAll);
    int date = 0;
    if (!TryStrToInt(StrLeft(name, 8), date) || date == 0) entries.Delete(i);
  }
  // Each archive is read only until a table's newest whole one is found.
  std::map<AnsiString, bool> wholeArchives;
  auto whole = [&](int i, const AnsiString& archive) {
    const auto [at, added] = wholeArchives.try_emplace(entries[i] + PathDelim + archive, false);
    if (added) {
      at->second = ArchiveHoldsWholeDump(at->first);
      Pump();
    }
    return at->second;
  };
  std::vector<std::vector<TDatedArchive>> archives(entries.Count());
  for (int i = 0; i < entries.Count(); ++i) archives[i] = DatedArchivesIn(entries[i]);
  int kept = 0, oldestKept = -1;
  for (int i = entries.Count() - 1; i >= 0 && oldestKept < 0; --i) {
    const bool backup = std::any_of(archives[i].begin(), archives[i].end(),
                                    [&](const TDatedArchive& archive) { return archive.Own && whole(i, archive.Inside); });
    if (backup && ++kept == keepEntries) oldestKept = i;
  }
  if (oldestKept < 0) return;
  // The tables whose newest whole archive lies in a newer folder; true when
  // folder i holds one's newest.
  std::set<AnsiString> newer;
  auto holdsNewest = [&](int i) {
    bool holds = false;
    for (const TDatedArchive& archive : archives[i])
      if (!newer.count(archive.Key) && whole(i, archive.Inside)) {
        newer.insert(archive.Key);
        holds = true;
      }
    return holds;
  };
  for (int i = entries.Count() - 1; i >= oldestKept; --i) holdsNewest(i);
  std::vector<int> gone;
  for (int i = oldestKept - 1; i >= 0; --i)
    if (!holdsNewest(i) && DirectoryExists(entries[i])) gone.insert(gone.begin(), i);
  for (int i : gone) {
    if (RunStopRequested()) return;
    AnsiString reason;
    if (!MoveToTrash(entries[i], reason)) {
      NoteFailure(entries[i], kNotTrashedText + reason);
      continue;
    }
    AddStampedLine(UpperCase(entries[i]) + kPrunedSuffix);
    AddLine(" ");
    // So that a test can stop the run while it prunes.
    if (pauseHeadless_) Delay(kPrunePauseMs);
  }
}

// Programs of several databases may share the ZIP folder, and which of them
// backed up into a day's date folder itself and which into its database's
// folder inside changes from day to day: this database's archives are
// those where the date folder's protocol (or its dumps) names this source,
// or in its database's folder inside another's date folder. They share a
// key by table across days; another's archives keep keys of their own, so
// that their newest stay too but they count as none of this database's
// backups.
std::vector<TBackupRun::TDatedArchive> TBackupRun::DatedArchivesIn(const AnsiString& dateFolder) {
  const TBackupSource own = Source();
  const AnsiString topSource = OtherSourceIn(dateFolder, own);
  const AnsiString ownFolder = SafeFileName(own.Database);
  std::vector<TDatedArchive> found;
  for (const AnsiString& inside : TableArchivesIn(dateFolder, "")) {
    const std::size_t slash = inside.find(PathDelim);
    if (slash == AnsiString::npos) {
      found.push_back({inside, topSource.empty() ? inside : PathDelim + topSource + PathDelim + inside, topSource.empty()});
      continue;
    }
    const AnsiString folder = inside.substr(0, slash);
    const bool ownArchive = !topSource.empty() && folder == ownFolder &&
                            OtherSourceIn(AddBackslash(dateFolder) + folder, own).empty();
    found.push_back({inside, ownArchive ? inside.substr(slash + 1) : inside, ownArchive});
  }
  return found;
}

// The tables' archives in the folder and below (a database's folder), by
// their paths inside it; the protocol's do not count.
std::set<AnsiString> TBackupRun::TableArchivesIn(const AnsiString& folder, const AnsiString& inside) {
  std::set<AnsiString> archives;
  if (!DirectoryExists(folder)) return archives;
  for (const AnsiString& entry : FindEntries(folder, "*")) {
    const AnsiString name = inside + ExtractFileName(entry);
    if (DirectoryExists(entry)) {
      const std::set<AnsiString> below = TableArchivesIn(entry, name + PathDelim);
      archives.insert(below.begin(), below.end());
    } else if (SameText(ExtractFileExt(entry), kArchiveExtension) && !SameText(ExtractFileName(entry), kProtocolArchive)) {
      archives.insert(name);
    }
  }
  return archives;
}

// Old dumps may be ones an earlier run could not archive (or one killed
// before it could say so): they go to the trash, not to nowhere, each named.
// One that cannot go stays and is kept out of this run's archives, unless a
// dump of this run takes its name; ReportOldDumps says which, once the dumps
// are done.
void TBackupRun::TrashOldDumps() {
  oldDumps_.clear();
  for (const AnsiString& file : Entries(WorkDir(), AnsiString("*") + kDumpExtension)) {
    if (keptDumps_.count(ExtractFileName(file))) continue;
    AnsiString reason;
    if (MoveToTrash(file, reason))
      AddStampedLine(UpperCase(ExtractFileName(file)) + kOldDumpTrashedSuffix);
    else
      oldDumps_.emplace(ExtractFileName(file), reason);
  }
}

// The old protocol is replaced by this run's, written at once.
void TBackupRun::ReportOldDumps() {
  bool oldProtocol = false;
  for (const auto& [name, reason] : oldDumps_) {
    oldProtocol = oldProtocol || name == kProtocolFile;
    const bool stays =
        name != kProtocolFile && !ownDumps_.count(name) && FileExists(AddBackslash(WorkDir()) + name);
    NoteFailure(name, (stays ? kOldDumpStaysText : kOldDumpOverwrittenText) + reason);
  }
  oldDumps_.clear();
  if (oldProtocol) WriteProtocolFile();
}

// A run that backs up no table is no backup, whatever else it did. With
// "/B:*" and a time the table list is empty: the switch is to blame, not
// the ticks.
void TBackupRun::NoteNothingBackedUp() {
  AddStampedLine(engine_.State().AllDatabasesScheduled ? kAllDatabasesScheduledLine : kNothingBackedUpLine);
  AddLine(" ");
  ++failures_;
  WriteProtocolFile();
}

void TBackupRun::DeleteArchivedDumps() {
  for (const AnsiString& file : Entries(WorkDir(), AnsiString("*") + kDumpExtension))
    if (ownDumps_.count(ExtractFileName(file)) && !unarchived_.count(file)) DeleteFile(file);
}

// The start-up connection may have been closed by the server while the
// program waited for the backup time.
void TBackupRun::EnsureConnected() {
  TZConnection& connection = engine_.Connection();
  if (connection.PingServer()) return;
  connection.Disconnect();
  connection.Connect();
}

bool TBackupRun::TableExists(TZQuery& query, const AnsiString& table) {
  OpenSql(query, ShowTablesLike(table));
  const bool exists = !query.HasNoRecords();
  query.Close();
  return exists;
}

std::int64_t TBackupRun::CountRows(TZQuery& query, const AnsiString& table, const AnsiString& where) {
  OpenSql(query, "select count(*) as celkemv from " + SqlName(table) + (where.empty() ? "" : " where " + where));
  const std::int64_t rows = query.FieldNamed("celkemv")->ValueAsLargeInt();
  query.Close();
  return rows;
}

// The protocol so far, with the stop at its end, stays in the work folder.
void TBackupRun::NoteStop() {
  AddStampedLine(kStoppedLine);
  ++failures_;
  WriteProtocolFile();
}

void TBackupRun::NoteFailure(const AnsiString& name, const AnsiString& why) {
  AddStampedLine(UpperCase(name) + kFailedSuffix + why);
  AddLine(" ");
  ++failures_;
}

// The one routine both runs dump a table with. Whatever goes wrong with the
// table is its own failure: the run goes on with the next one.
void TBackupRun::DumpTable(TZQuery& query, const AnsiString& table, std::int64_t rowsPerPart) {
  try {
    EnsureConnected();
    if (!TableExists(query, table)) {
      AddStampedLine(UpperCase(table) + kTableMissingSuffix);
      AddLine(" ");
      ++failures_;
      return;
    }
    AddStampedLine(UpperCase(table));
    AddLine(kDumpingLine);
    if (rowsPerPart <= 0) {
      std::optional<std::int64_t> rows;
      DumpPart(query, {table, "", false, 1, ""}, rows);
      return;
    }
    pagedTables_.push_back({table, {}, true});
    pagedTables_.back().Whole = DumpInParts(query, table, rowsPerPart);
  } catch (const Exception& e) {
    query.Close();
    if (rowsPerPart > 0 && !pagedTables_.empty() && pagedTables_.back().Table == table) pagedTables_.back().Whole = false;
    NoteFailure(table, e.Message());
  }
}

// A table is paged only by a whole-number "id": its parts are cut by ranges
// of it (PartCondition), each bound read from the server before its part is
// dumped, so every row is in exactly one part. Any other table goes whole
// into part 1, named once. The parts' rows, each counted from its dump, add
// up to the table's count taken before them, or the table is named and its
// parts are no backup (a table written to meanwhile, a count that failed).
// False when the table is not backed up whole.
bool TBackupRun::DumpInParts(TZQuery& query, const AnsiString& table, std::int64_t rowsPerPart) {
  std::optional<std::int64_t> rows;
  const bool view = IsView(query, table);
  if (view || !PagedById(query, table)) {
    AddStampedLine(UpperCase(table) + (view ? kViewNotPagedSuffix : kNotPagedSuffix));
    return DumpPart(query, {table, "", true, 1, ""}, rows);
  }
  const std::int64_t counted = CountRows(query, table);
  std::int64_t inParts = 0;
  bool whole = true, known = true;
  std::optional<AnsiString> lower;
  for (std::int64_t n = 1; !RunStopRequested(); ++n) {
    const std::optional<AnsiString> upper = PartBound(query, table, lower, rowsPerPart);
    // A bound that does not rise would give the same part again without end.
    if (upper && lower && WholeNumberValue(*upper) <= WholeNumberValue(*lower)) {
      NoteFailure(table, kPartBoundNotRisingText + *lower + " -> " + *upper + ")");
      return false;
    }
    const AnsiString where = PartCondition(lower ? &*lower : nullptr, upper ? &*upper : nullptr);
    whole = DumpPart(query, {table, "", true, n, where}, rows) && whole;
    known = known && rows.has_value();
    inParts += rows.value_or(0);
    if (!upper) break;
    lower = upper;
  }
  if (!whole || RunStopRequested()) return false;
  if (known && inParts == counted) return true;
  NoteFailure(table, known ? kPartRowsText + IntToStr(inParts) + kPartRowsInfix + IntToStr(counted) + kPartRowsSuffix
                           : AnsiString(kPartRowsUnknownText));
  return false;
}

// A view holds no rows of its own: its dump is its definition, which only
// part 1 would carry.
bool TBackupRun::IsView(TZQuery& query, const AnsiString& table) {
  const std::vector<AnsiString> types = ColumnValues(query, "show full " + ShowTablesLike(table).substr(5), "Table_type");
  return types.size() == 1 && SameText(types[0], "VIEW");
}

// The value of a part bound's whole-number text: a BIGINT UNSIGNED id goes
// beyond any 64-bit type of one sign.
__int128 TBackupRun::WholeNumberValue(const AnsiString& text) {
  const bool negative = !text.empty() && text[0] == '-';
  __int128 value = 0;
  for (std::size_t i = negative ? 1 : 0; i < text.size(); ++i) value = value * 10 + (text[i] - '0');
  return negative ? -value : value;
}

// The table has a column "id" (any letter case, as the server names
// columns) of a whole-number type.
bool TBackupRun::PagedById(TZQuery& query, const AnsiString& table) {
  const std::vector<AnsiString> types = ColumnValues(query, "show columns from " + SqlName(table) + " where Field = 'id'", "Type");
  if (types.size() != 1) return false;
  const AnsiString type = LowerCase(types[0]);
  for (const char* whole : {"tinyint", "smallint", "mediumint", "int", "bigint"}) {
    const std::size_t length = std::strlen(whole);
    if (type.compare(0, length, whole) == 0 && (type.size() == length || type[length] == '(' || type[length] == ' '))
      return true;
  }
  return false;
}

// The upper bound of the part that starts above lower (at the lowest id
// without one): the id of its rowsPerPart-th row with an id; none when fewer
// rows are left, so the part goes to the end.
std::optional<AnsiString> TBackupRun::PartBound(TZQuery& query, const AnsiString& table,
                                                const std::optional<AnsiString>& lower, std::int64_t rowsPerPart) {
  const std::vector<AnsiString> bound = ColumnValues(
      query,
      "select cast(id + 0 as char) as mez from " + SqlName(table) + " where " +
          (lower ? "id > " + *lower : AnsiString("id is not null")) + " order by id limit " +
          IntToStr(rowsPerPart - 1) + ",1",
      "mez");
  if (bound.empty()) return std::nullopt;
  if (!IsWholeNumberText(bound[0])) throw Exception(kPartBoundText + bound[0]);
  return bound[0];
}

// A dump whose file name is not the part's own is named in the protocol.
AnsiString TBackupRun::ClaimDumpFile(const AnsiString& partName) {
  const AnsiString fileName = dumpNames_.Claim(partName);
  if (fileName != partName + kDumpExtension) AddStampedLine(UpperCase(partName) + kSavedAsInfix + fileName);
  return fileName;
}

// One part of a table (or the whole table, unpaged): its dump, a new
// session afterwards (the dump may have taken long enough for the server to
// drop the old one) and its protocol line; rows gets the part's count, none
// when it could not be taken. The rows are those the dump holds, counted
// from its text as it is written: the count a table written to meanwhile
// has of its own, taken without a second scan of the table on the server
// beside the dump. A dump whose text does not tell them (a view's
// definition) has its rows counted by the server after it.
bool TBackupRun::DumpPart(TZQuery& query, TDumpPart part, std::optional<std::int64_t>& rows) {
  query.Close();
  query.SQL().Clear();
  const AnsiString partName = part.Paged ? part.Table + IntToStr(part.Number) : part.Table;
  const AnsiString fileName = ClaimDumpFile(partName);
  part.ResultFile = AddBackslash(WorkDir()) + fileName;
  if (FileExists(part.ResultFile)) DeleteFile(part.ResultFile);
  WriteCommandFile(part.Number, DumpArgumentString(Target(), part));
  // The deflate beside the dump counts its rows in its own pass over it;
  // a dump without one is followed here for them.
  TDumpFileRows dumpRows(part.ResultFile);
  const bool dumped = RunDump(part, partName, [&] {
    if (!deflater_.Follows(part.ResultFile)) dumpRows.CatchUp();
  });
  ++dumpCount_;
  // A part that failed is not archived: it has no dump to hold.
  if (dumped) ownDumps_.insert(fileName);
  if (dumped && part.Paged) pagedTables_.back().Parts.push_back(fileName);
  rows = std::nullopt;
  if (dumped && !RunStopRequested()) {
    const auto counted = deflater_.CountedRows(part.ResultFile, [this] { Pump(); }, [] { return RunStopRequested(); });
    if (!RunStopRequested()) rows = counted.Known ? counted.Rows : dumpRows.Finish();
  }
  // A stopped run asks the server nothing more: it may be what stopped answering.
  if (RunStopRequested()) return dumped;

  engine_.Connection().Disconnect();
  Pump();
  engine_.Connection().Connect();
  if (dumped) LogDumpedPart(query, partName, part, rows);
  AddLine(" ");
  query.Close();
  return dumped;
}

// The part's row count, the dump's own or else one the server counts now,
// and a paged part's range. A count the server cannot give marks the
// line; an unpaged dump stands and is archived.
void TBackupRun::LogDumpedPart(TZQuery& query, const AnsiString& partName, const TDumpPart& part,
                               std::optional<std::int64_t>& rows) {
  const AnsiString upper = UpperCase(partName);
  try {
    if (!rows) rows = CountRows(query, part.Table, part.Where);
  } catch (const Exception&) {
    query.Close();
    AddStampedLine(upper + kCountErrorSuffix);
    return;
  }
  AddStampedLine(upper + kDoneSuffix + IntToStr(*rows) + kRowsSuffix + (part.Where.empty() ? "" : " (" + part.Where + ")"));
}

// A failed dump gets the exit code (or the time it stayed silent) and the
// child's first complaint in the protocol instead of a success line; what it
// left is no backup, so it goes.
bool TBackupRun::RunDump(const TDumpPart& part, const AnsiString& partName, const std::function<void()>& whileDumping) {
  const std::uint32_t idleLimitMs = engine_.State().DumpIdleLimitMs;
  const std::vector<AnsiString> arguments = DumpArguments(engine_.Files().Dir + kDumpProgram, Target(), part);
  // The wait for the child is the time to deflate what it writes.
  const AnsiString dataFile = engine_.State().ZipDumps ? DeflateDataFile(part.ResultFile) : AnsiString();
  const bool beside =
      !dataFile.empty() && deflater_.Follow(part.ResultFile, dataFile, zipper_->DeflationOption(),
                                            ZipLocalHeaderSize(part.ResultFile, ArchiveStoreOptions(part.Paged)));
  // A dump that waits for a lock goes on waiting, named once.
  bool lockNamed = false;
  auto waitsForLock = [&](int pid) {
    const AnsiString state = DumpLockWait(engine_.Connection(), pid, part.Table);
    if (state.empty()) return false;
    if (!lockNamed) AddStampedLine(UpperCase(partName) + kDumpWaitsInfix + state + kDumpWaitsSuffix);
    lockNamed = true;
    return true;
  };
  TDumpOutcome outcome;
  try {
    outcome = RunDumpChild(
        arguments, part.ResultFile,
        [&] {
          whileDumping();
          Pump();
        },
        idleLimitMs, waitsForLock);
  } catch (...) {
    if (beside) deflater_.DumpEnded(part.ResultFile, false);
    throw;
  }
  if (beside) deflater_.DumpEnded(part.ResultFile, outcome.Succeeded);
  if (outcome.Succeeded) return true;
  DeleteFile(part.ResultFile);
  if (outcome.Idle)
    AddStampedLine(UpperCase(partName) + kDumpIdleInfix + IntToStr(static_cast<int>(idleLimitMs / 1000)) +
                   kDumpIdleSuffix);
  else
    AddStampedLine(UpperCase(partName) + kDumpFailedSuffix + IntToStr(outcome.ExitCode));
  AddLine(outcome.FirstError);
  ++failures_;
  return false;
}

// In the ZIP folder's staging folder, on the file system of the archives
// (where the data file can become one), which a killed run leaves to the
// next run's sweep. A ZIP folder that is not there is not made for it: the
// zipping step deflates the dump itself.
AnsiString TBackupRun::DeflateDataFile(const AnsiString& dumpFile) {
  const AnsiString folder = StagingFolderOf(ZipDir());
  if (!DirectoryExists(folder) && !CreateDir(folder)) return "";
  ListScratchFile(folder);
  return AddBackslash(folder) + ExtractFileName(dumpFile) + kDeflatedSuffix;
}

TAbStoreOptions TBackupRun::ArchiveStoreOptions(bool paged) {
  return paged ? TAbStoreOptions{soStripDrive, soRemoveDots, soReplace} : TAbStoreOptions{soStripPath, soReplace};
}

TDumpTarget TBackupRun::Target() const {
  TZConnection& connection = engine_.Connection();
  return {connection.HostName(), connection.User(),     connection.Password(),
          connection.Port(),     connection.Database(), engine_.State().ExtraDumpOptions};
}

// The command file holds the password, so only its owner may read it.
void TBackupRun::WriteCommandFile(std::int64_t part, const AnsiString& argumentString) {
  const std::string path = AnsiToUtf8(engine_.Files().Dir + kCommandFilePrefix + IntToStr(part) + ".txt");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  ::fchmod(fd, 0600);
  const AnsiString line = argumentString + "\r\n";
  for (std::size_t done = 0; done < line.size();) {
    const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}
