// One backup installation of an end-to-end test, of its own on the shared
// server, so cases run side by side: databases and a login that sees only
// them (an all-databases run backs up just these), the program's test build
// with a dump program and an upload batch beside it that can be held at a
// moment, its folders and trash. It runs the program as a user starts it,
// ends a run with a signal once the run has reached a state, and keeps what
// each run did, so the oracle can check after every run what a backup must
// hold:
//   1. the README's restore gives every table the rows of the last run whose
//      protocol says it archived the table (or of a later run killed before
//      it could say anything);
//   2. the newest backup (a date folder holding a table's archive) is never
//      pruned;
//   3. the ZIP folder holds only whole archives (unzip -t), no scratch file,
//      no empty archive, no hidden entry; the work folder keeps nothing of a
//      member deflated beside its dump (a killed run's goes with the next run);
//   4. the exit code is 0 only when every table of the run was archived;
//   5. nothing the program started outlives it;
//   6. a dump not archived stays in the work folder and is named in the
//      run's protocol (after SIGKILL: in the next run's).
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

// The state a run is stopped at.
enum class TMoment {
  None,          // the run goes its way (a scheduled program is ended once its run is done)
  Waiting,       // waiting for the schedule: a one-shot program before its run, a scheduled one after it
  Dumping,       // the dump program runs
  Deflating,     // the dump program has written part of its file, which is being deflated beside it
  Zipping,       // an archive is being written (a new one, or a replacement when the day has one)
  Pruning,       // old dated folders go to the trash
  Transferring,  // the upload batch runs
};

const char* MomentName(TMoment moment);

// CHECKSUM TABLE of tables given as database.table, by table name.
std::map<std::string, std::string> ChecksumsOf(const std::vector<std::string>& tables);
// Today's date as the program names its folders (yyyymmdd).
std::string Today();
// The date n days after the first day of a month (month 1-12), as yyyymmdd.
std::string DayAfter(int year, int month, int n);
// A path quoted for the shell, and a text search, as the cases use them.
std::string Quoted(const std::filesystem::path& path);
bool Contains(const std::string& text, const std::string& part);
// Ids of one length ("vx_m007"), so one case's login pattern never covers
// another's databases.
std::string CaseId(const char* prefix, std::size_t n);

struct TRunPlan {
  std::string switches;                    // as typed after the program's name
  std::string day;                         // the virtual date, yyyymmdd; empty: today
  TMoment moment = TMoment::None;
  int signal = 0;                          // sent at the moment
  std::set<std::string> failingTables;     // their dumps fail; "alfa_at_2": only alfa's part 2
};

TRunPlan Plan(const std::string& switches, TMoment moment = TMoment::None, int signal = 0,
              const std::string& day = "");

struct TRunRecord {
  TRunPlan plan;
  int exitCode = -1;
  std::string out, err;  // the protocol lines (UTF-8) and the failures
  bool killed = false;   // by SIGKILL: no protocol
  bool endedEarly = false;  // the program ended by itself before the moment (it had nothing to do)
  std::set<std::string> archived;                  // tables the protocol says were archived
  std::map<std::string, std::string> snapshot;     // table -> CHECKSUM TABLE when it ran
  std::vector<std::string> leftDumps;              // dumps in the work folder after the run
  std::vector<std::string> outliving;              // processes of the program still there after it
};

// What a table's column "id" holds.
enum class TIdKind {
  Unique,    // an int primary key
  Repeated,  // an int, each value in several rows
  Null,      // an int, NULL in half the rows
  Twins,     // text whose values are equal under the collation ('a' and 'A')
  Missing,   // no column id (the key column is k)
};

struct TCaseTable {
  std::string database;  // a suffix of the case's name; the case's own database when empty
  std::string table;     // unique within the case, never a prefix of another
  int rows;
  TIdKind id = TIdKind::Unique;
};

class TBackupCase {
public:
  // paged: the case's runs use /M: (the restore then follows the README's loop).
  TBackupCase(const std::string& id, const std::vector<TCaseTable>& tables, bool paged);
  ~TBackupCase();
  TBackupCase(const TBackupCase&) = delete;
  TBackupCase& operator=(const TBackupCase&) = delete;

  // Adds a row to every table, and with deleteRows takes all but the first
  // one away, so each run's rows differ from the last.
  void Change(bool deleteRows = false);
  // Dated folders of earlier days: count empty ones (days whose runs failed
  // before leaving anything) and the named ones holding a table's archive.
  void OldDays(int emptyFolders, const std::vector<std::string>& backups);
  const TRunRecord& Run(const TRunPlan& plan);
  // What the last run broke of the six rules; empty when it held them all.
  std::vector<std::string> Violations();

  // The ZIP folder of another installation becomes this one's too.
  void ShareZipFolder(const std::filesystem::path& folder);
  // A file or folder in the ZIP folder that is none of the program's own (an
  // earlier version's leftover, another's notes): the oracle does not count
  // it as the program's.
  void Leave(const std::filesystem::path& entry) { leftovers_.insert(entry); }

  const std::filesystem::path& Root() const { return root_; }
  const std::filesystem::path& ZipFolder() const { return zipFolder_; }
  std::filesystem::path WorkFolder() const { return root_ / "work"; }
  const std::vector<TRunRecord>& Runs() const { return runs_; }
  std::string Database(const std::string& suffix = "") const { return id_ + suffix; }
  // The README's restore of every table into a scratch database: by table,
  // its CHECKSUM TABLE there, or "none" when no archive holds it.
  std::map<std::string, std::string> RestoredChecksums() const;
  std::string RestoredChecksum(const std::string& table) const;

private:
  std::string RestoreCommands(const std::string& table, const std::string& target) const;
  std::string Script(const TRunPlan& plan, const std::string& mark) const;
  std::set<std::string> ArchivedTables(const std::string& protocol) const;
  std::string NewestBackup() const;
  void CheckRestores(std::vector<std::string>& violations) const;
  void CheckZipFolder(std::vector<std::string>& violations) const;
  void CheckExitCode(const TRunRecord& run, std::vector<std::string>& violations) const;
  void CheckLeftDumps(const TRunRecord& run, std::vector<std::string>& violations) const;
  std::string TableDatabase(const std::string& table) const;
  void WriteIni() const;

  std::string id_;
  std::vector<TCaseTable> tables_;
  bool paged_;
  TempFolder temp_;
  std::filesystem::path root_ = temp_.path();
  std::filesystem::path zipFolder_ = root_ / "zip";
  int changes_ = 0;
  std::vector<TRunRecord> runs_;
  std::string newestBackupBefore_;
  std::set<std::filesystem::path> leftovers_;
};
