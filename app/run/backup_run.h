// TBackupRun: the backup itself, started by the "zálohovat" button or by the
// scheduler: the folder check, pruning of old dated backups, the table dumps,
// the protocol, the ZIP archives, the operator's batch transfer and the end of
// the run in each mode; and the backup of every database of the server.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <map>
#include <set>
#include <vector>

#include "app/run/date_folder_owner.h"
#include "app/run/dump_command.h"
#include "app/run/dump_deflate.h"
#include "archive/ab_zipper.h"
#include "platform/rtl/lists.h"

class IAbProgressMeter;
class IBackupView;
class TFindFile;
class TFolderLock;
class TBackupEngine;
class TZQuery;

// The entries of a folder that fit the filter (plain files and folders, as
// the window's finder is set up), as full paths.
std::vector<AnsiString> FindEntries(TFindFile& finder, const AnsiString& folder, const AnsiString& filter);
std::vector<AnsiString> FindEntries(const AnsiString& folder, const AnsiString& filter);

class TBackupRun {
public:
  // The zipper AbZipper1 and the finder FindFile1 are components of owner
  // (the window, which frees them) when one is given; the zipper reports an
  // item's progress to itemMeter, or to the view's item meter without one.
  TBackupRun(TBackupEngine& engine, IBackupView& view, TComponent* owner = nullptr,
             IAbProgressMeter* itemMeter = nullptr);
  ~TBackupRun();

  // The window's handlers: the "zálohovat" button and the scheduler's
  // all-databases start.
  void suiButton2Click() { BackUpTickedTables(); }
  void vsechno() { BackUpAllDatabases(); }

  // The run of the ticked tables. A start while a run is pumping messages is
  // ignored.
  void BackUpTickedTables();
  // Every database of the server, each into its own folder of today's date
  // folder; then the program is asked to end.
  void BackUpAllDatabases();

  // Tables, dumps, archives and batch commands that failed in the last run,
  // and a run that could not start, was refused, was stopped or backed up no
  // table (whatever a stop cut short counts here).
  int FailureCount() const { return failures_; }
  // Some run since the program started had a failure (a scheduled
  // program's exit code tells it, not only its last run's).
  bool FailedSinceStart() const { return failedEarlier_ || failures_ > 0; }
  // The last run did not start because another run held its folders; a
  // scheduled program tries again.
  bool Refused() const { return refused_; }
  // A run (of the ticked tables or of all databases) was started.
  bool Started() const { return started_; }
  // The pause that shows each new item name is made also without a display,
  // and a short one after each pruned folder (test build).
  void PauseForItemNamesHeadless(bool pause) { pauseHeadless_ = pause; }

private:
  class TItemMeter;
  // Marks a run as going on for its scope, so a start from inside it is refused.
  class TRunScope {
  public:
    explicit TRunScope(std::atomic<bool>& running) : running_(running) { running_ = true; }
    ~TRunScope() { running_ = false; }

  private:
    std::atomic<bool>& running_;
  };

  // One table of a paged run: the file names of its parts, and whether every
  // part was dumped (only then are its parts archived).
  struct TPagedTable {
    AnsiString Table;
    std::vector<AnsiString> Parts;
    bool Whole = true;
  };

  // Checks, pruning and dumps.
  bool FoldersChosen();
  bool LockFolders(TFolderLock& lock, bool retry);
  void SweepStaging();
  bool ChooseBackupFolder(AnsiString& dateFolder);
  TBackupSource Source() const;
  void Prune(int keepEntries);
  // A table archive in a date folder: its path there, the key the table's
  // archives share across days, and whether it is this database's.
  struct TDatedArchive {
    AnsiString Inside;
    AnsiString Key;
    bool Own = false;
  };
  std::vector<TDatedArchive> DatedArchivesIn(const AnsiString& dateFolder);
  static std::set<AnsiString> TableArchivesIn(const AnsiString& folder, const AnsiString& inside);
  void TrashOldDumps();
  void ReportOldDumps();
  void DeleteArchivedDumps();
  void NoteNothingBackedUp();
  void EnsureConnected();
  // Dumps, counts and logs one table, in parts of about rowsPerPart rows when not 0.
  void DumpTable(TZQuery& query, const AnsiString& table, std::int64_t rowsPerPart);
  bool DumpInParts(TZQuery& query, const AnsiString& table, std::int64_t rowsPerPart);
  static bool PagedById(TZQuery& query, const AnsiString& table);
  static bool IsView(TZQuery& query, const AnsiString& table);
  static __int128 WholeNumberValue(const AnsiString& text);
  static std::optional<AnsiString> PartBound(TZQuery& query, const AnsiString& table,
                                             const std::optional<AnsiString>& lower, std::int64_t rowsPerPart);
  AnsiString ClaimDumpFile(const AnsiString& partName);
  // False when the part was not dumped. part's result file is made here.
  bool DumpPart(TZQuery& query, TDumpPart part, std::optional<std::int64_t>& rows);
  void LogDumpedPart(TZQuery& query, const AnsiString& partName, const TDumpPart& part,
                     std::optional<std::int64_t>& rows);
  // whileDumping is called between the waits for the dump child.
  bool RunDump(const TDumpPart& part, const AnsiString& partName, const std::function<void()>& whileDumping);
  // Where a dump's member is deflated beside it; empty when nowhere.
  AnsiString DeflateDataFile(const AnsiString& dumpFile);
  // How a dump goes into its archive: a paged part keeps its folder path.
  static TAbStoreOptions ArchiveStoreOptions(bool paged);
  bool TableExists(TZQuery& query, const AnsiString& table);
  std::int64_t CountRows(TZQuery& query, const AnsiString& table, const AnsiString& where = "");
  void NoteFailure(const AnsiString& name, const AnsiString& why);
  void NoteStop();
  // The all-databases backup's steps and its own protocol.
  void BackUpEachDatabase();
  void NoteRunFailure(const AnsiString& text);
  void KeepUnarchivedProtocol(int failuresBefore);
  static bool DatabaseFolderWhole(const AnsiString& folder);
  bool BackUpDatabase(TZQuery& databaseQuery, TZQuery& tableQuery, const AnsiString& database,
                      const AnsiString& folderName, const AnsiString& databaseFolder);
  void KeepEarlierArchives(const AnsiString& databaseFolder, const AnsiString& staged);
  bool CommitDatabaseFolder(const AnsiString& database, const AnsiString& staged, const AnsiString& databaseFolder);
  void KeepUnarchivedDumps();
  void PackRunFailures();
  TDumpTarget Target() const;
  void WriteCommandFile(std::int64_t part, const AnsiString& argumentString);

  // Protocol file, archives, transfer and end.
  void SaveProtocol();
  bool WriteProtocolFile();
  bool PackProtocol(const AnsiString& folder);
  void KeepEarlierProtocol(const AnsiString& archive);
  void SaveStoppedProtocol();
  bool ZipStopped() const;
  void PackStopRecord(const AnsiString& folder);
  void MakeZipper();
  void ShowZipStatus();
  void HideZipStatus(bool keepArchiveMeter);
  void ZipIntoFolder(const AnsiString& folder, int extraSteps);
  void ZipPartsWithDatedNames();
  void ZipTableParts(const TPagedTable& table);
  void TrashStaleParts(const AnsiString& table, const std::set<AnsiString>& kept);
  std::vector<AnsiString> PartsOf(const AnsiString& table, const AnsiString& day);
  AnsiString OtherSourceOfParts(const AnsiString& table);
  void ZipOne(const AnsiString& archive, const AnsiString& file, TAbStoreOptions options);
  AnsiString ZipStaged(const AnsiString& archive, const AnsiString& file, TAbStoreOptions options);
  void SetZipping(const AnsiString& file);
  void AddExactFile(const AnsiString& file);
  void ShowItemName(const AnsiString& name);
  void ReportUnarchived();
  void RunBatches(int keepEntries);
  void DropDeflated();
  void EndRun();

  void ClearProtocol();
  void AddLine(const AnsiString& line);
  void AddStampedLine(const AnsiString& text);
  AnsiString Today() const;  // "yyyymmdd"
  AnsiString WorkDir() const;
  AnsiString ZipDir() const;
  void Pump();
  std::vector<AnsiString> Entries(const AnsiString& folder, const AnsiString& filter);
  void SetArchiveMeter(int maximum, int position);

  TBackupEngine& engine_;
  IBackupView& view_;
  TComponent* owner_;
  std::unique_ptr<TItemMeter> ownItemMeter_;
  IAbProgressMeter* itemMeter_;
  // Held here only without an owner. The zipper is made anew after a failed
  // save, which drops the archive that failed.
  TOwned<TFindFile> ownFinder_;
  TFindFile* finder_;
  TOwned<TAbZipper> ownZipper_;
  TAbZipper* zipper_ = nullptr;
  TStringList protocol_;  // shared with the stop watch's fallback: changed under its lock
  AnsiString protocolFile_;  // the run's protocol file, for the fallback
  bool protocolSaveFailed_ = false;  // named once per protocol file
  std::atomic<bool> running_{false};
  int failures_ = 0;
  bool failedEarlier_ = false;  // a run before the last one had a failure
  int dumpCount_ = 0;
  TDumpNames dumpNames_;
  TDumpDeflater deflater_;  // the archive members of the dumps, deflated while they are dumped
  std::vector<TPagedTable> pagedTables_;  // the paged tables dumped, in order
  AnsiString itemLabel_;             // what Label7 shows
  AnsiString zipping_;               // the dump being archived; read by the stop watch's fallback
  std::map<AnsiString, AnsiString> oldDumps_;  // old dumps the trash refused, with the reason
  std::map<AnsiString, AnsiString> unarchived_;  // dumps the zipper failed on, with the reason
  std::vector<AnsiString> runFailures_;  // all-databases failures outside a database's protocol
  std::set<AnsiString> ownDumps_;  // file names of the dumps this run made: only these are archived
  std::set<AnsiString> keptDumps_;  // dumps not archived by an earlier database of this run: never trashed
  int archivedTables_ = 0;  // tables whose dumps all reached their archives (or were dumped, without zipping)
  bool refused_ = false;
  bool started_ = false;
  bool packingStopRecord_ = false;  // the stop's record is being packed: the stop does not end it
  bool pauseHeadless_ = false;
  int meterMaximum_ = 0;
  int meterPosition_ = 0;
};
