// The backup installation of an end-to-end case and its oracle (see
// backup_case.h). The program is the test build: its day,
// timers and item pause come from the environment.
#include "tests/app/backup_case.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/rtl/text.h"
#include "tests/app/readme_loop.h"
#include "tests/fixtures/mariadb/server.h"
#include "tests/support/file_reader.h"
#include "tests/support/shell_runner.h"
#include "tests/support/build_paths.h"
#include "tests/support/day_guard.h"

namespace fs = std::filesystem;

namespace {

const MariaDbServer& Server() { return MariaDbServer::Get(); }

// Cases run side by side: a file still open here while another case's thread
// starts a child would stay open in that child, and a program written so
// could not be run ("Text file busy"). So the descriptor never passes on.
void Write(const fs::path& file, const std::string& text) {
  // The mode has no execute bit, so a script written here needs its permissions set before it can
  // be run. O_TRUNC makes a second write replace the old content entirely.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << file;
  EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size())) << file;
  ::close(fd);
}

// A final newline adds no empty last line and empty text gives no lines, so callers can loop over
// the output of a silent command without a check.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The cast to unsigned char is needed because toupper is undefined for negative values, which the
// bytes of UTF-8 letters are where char is signed.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A protocol line that names the table, a part of it or its dump file:
// " ALFA - ", " ALFA3 - ", " ALFA.ZAL - ", " ALFA3.ZAL - ".
bool NamesTable(const std::string& line, const std::string& upper) {
  // A hit that does not fit moves the search on to the next one in the line. In " ALFA3.ZAL - "
  // the scan passes the name, then the digit 3, then ".ZAL", and accepts at " - ". The position i
  // never exceeds the line's size, which compare would answer with an exception.
  for (std::size_t at = line.find(" " + upper); at != std::string::npos; at = line.find(" " + upper, at + 1)) {
    std::size_t i = at + 1 + upper.size();
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
    if (line.compare(i, 4, ".ZAL") == 0) i += 4;
    if (line.compare(i, 3, " - ") == 0) return true;
  }
  return false;
}

// The dated entries of the ZIP folder, newest first.
std::vector<fs::path> DatedFolders(const fs::path& zip) {
  std::vector<fs::path> dated;
  if (!fs::exists(zip)) return dated;
  for (const auto& entry : fs::directory_iterator(zip)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory() && name.size() == 8 && std::all_of(name.begin(), name.end(), ::isdigit))
      dated.push_back(entry.path());
  }
  // Names of eight digits sort as text in the order of their dates, and sorting through reverse
  // iterators puts the largest first.
  std::sort(dated.rbegin(), dated.rend());
  return dated;
}

// A table's archive in the folder or below, not counting what a run has
// only staged (hidden folders).
bool HoldsTableArchive(const fs::path& folder) {
  for (auto entry = fs::recursive_directory_iterator(folder); entry != fs::recursive_directory_iterator(); ++entry) {
    // A hidden folder is not entered: disable_recursion_pending must be called before the loop's
    // increment, which would otherwise descend into it.
    if (entry->path().filename().string()[0] == '.') {
      entry.disable_recursion_pending();
      continue;
    }
    // The packed protocol is no table's backup, so a day holding nothing else does not count;
    // neither does an archive of zero bytes.
    if (entry->is_regular_file() && entry->path().extension() == ".zip" && entry->path().filename() != "_protokol.zip" &&
        entry->file_size() > 0)
      return true;
  }
  return false;
}

// The program prints its protocol in UTF-8; literals here are Windows-1250.
const std::string kStopLine = AnsiToUtf8("CHYBA: záloha přerušena");
const std::string kNothingLine = AnsiToUtf8("nebyla zálohována žádná tabulka");
const std::string kTrashedSuffix = AnsiToUtf8(" - nezabalený soubor dřívějšího běhu přesunut do koše");

// These columns must fit the values of IdsOf: Twins needs text for its letters, and Missing has
// the same numbers under the name k, so that the table has no id column.
std::string ColumnsOf(TIdKind id) {
  switch (id) {
    case TIdKind::Unique: return "id int primary key";
    case TIdKind::Repeated:
    case TIdKind::Null: return "id int";
    case TIdKind::Twins: return "id varchar(8)";
    case TIdKind::Missing: return "k int";
  }
  return "";
}

// The key of the row of seq.
std::string IdsOf(TIdKind id) {
  switch (id) {
    case TIdKind::Unique:
    case TIdKind::Missing: return "seq";
    // Rows 1 to 6 get the keys 1, 2, 0, 1, 2, 0.
    case TIdKind::Repeated: return "seq % 3";
    // Odd rows get no key: rows 1 to 4 have null, 2, null, 4.
    case TIdKind::Null: return "if(seq % 2, null, seq)";
    // Gives letters that differ only in case: rows 1 to 6 get b, C, a, B, c, A.
    case TIdKind::Twins: return "if(seq % 2, char(97 + seq % 3), upper(char(97 + seq % 3)))";
  }
  return "";
}

}  // namespace

// For pasting into shell commands; the path itself must hold no single quote, which would end the
// quoting early.
std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The number is padded to three digits, so "c" and 7 give "c007". The buffer holds 15 characters
// and snprintf cuts off what goes beyond.
std::string CaseId(const char* prefix, std::size_t n) {
  char id[16];
  std::snprintf(id, sizeof id, "%s%03zu", prefix, n);
  return id;
}

std::string Today() {
  const std::time_t now = std::time(nullptr);
  char day[16];
  std::strftime(day, sizeof day, "%Y%m%d", std::localtime(&now));
  return day;
}

// The day n days after the first of the month. mktime carries an overflowing day into the next
// month: 2024, 1 and 31 make January 32, which comes out as "20240201". Noon keeps an hour's shift
// for summer time from changing the date.
std::string DayAfter(int year, int month, int n) {
  std::tm date{};
  date.tm_year = year - 1900;
  date.tm_mon = month - 1;
  date.tm_mday = 1 + n;
  date.tm_hour = 12;
  std::mktime(&date);
  char text[16];
  std::strftime(text, sizeof text, "%Y%m%d", &date);
  return text;
}

const char* MomentName(TMoment moment) {
  switch (moment) {
    case TMoment::None: return "None";
    case TMoment::Waiting: return "Waiting";
    case TMoment::Dumping: return "Dumping";
    case TMoment::Deflating: return "Deflating";
    case TMoment::Zipping: return "Zipping";
    case TMoment::Pruning: return "Pruning";
    case TMoment::Transferring: return "Transferring";
  }
  return "?";
}

// An empty day means today. Signal 0 sends none, except that Script ends a scheduled run with
// SIGTERM. The failing tables are left for the caller to fill in.
TRunPlan Plan(const std::string& switches, TMoment moment, int signal, const std::string& day) {
  TRunPlan plan;
  plan.switches = switches;
  plan.moment = moment;
  plan.signal = signal;
  plan.day = day;
  return plan;
}

// Builds the whole installation: databases and login on the server, then the program, its helper
// scripts and its settings under root_. The tables must not be empty, since WriteIni takes the
// database of the first.
TBackupCase::TBackupCase(const std::string& id, const std::vector<TCaseTable>& tables, bool paged)
    : id_(id), tables_(tables), paged_(paged) {
  WaitOutMidnight();
  // A set, because several tables may share a database and it must be dropped and created once,
  // before the tables are made. A table with an empty database part lives in the database named by
  // the id alone.
  std::set<std::string> databases;
  for (const TCaseTable& source : tables_) databases.insert(id_ + source.database);
  std::string sql = "drop user if exists " + id_ + "; create user " + id_ + " identified by 'p';";
  for (const std::string& database : databases)
    sql += "drop database if exists " + database + "; create database " + database + ";";
  for (const TCaseTable& source : tables_) {
    const std::string name = id_ + source.database + "." + source.table;
    // The rows come from the server's sequence tables: seq_1_to_3 yields 1, 2 and 3, so a table
    // alfa gets the values "alfa-1" to "alfa-3". The sequence is qualified with a database because
    // none is selected.
    sql += "create table " + name + " (" + ColumnsOf(source.id) + ", v varchar(40));insert into " + name + " select " +
           IdsOf(source.id) + ", concat('" + source.table + "-', seq) from " + id_ + source.database + ".seq_1_to_" +
           std::to_string(source.rows) + ";";
  }
  // The login sees only the case's databases (an underscore is a wildcard in the pattern).
  std::string pattern = id_;
  // The search resumes two characters on, past the inserted backslash and the underscore it
  // escapes; otherwise it would find the same underscore forever. "a_b" becomes "a\_b", and the
  // "%" added below covers the database suffixes.
  for (std::size_t at = pattern.find('_'); at != std::string::npos; at = pattern.find('_', at + 2))
    pattern.insert(at, "\\");
  sql += "grant all on `" + pattern + "%`.* to " + id_ + ";";
  const std::string answer = Server().Client(sql);
  EXPECT_TRUE(answer.empty()) << answer;

  const fs::path bin = root_ / "bin";
  fs::create_directories(bin);
  fs::create_directories(WorkFolder());
  // Copied by a process of its own: a copy's open file, inherited by a child
  // another case's thread starts meanwhile, would keep the program from running.
  EXPECT_EQ(RunShell("cp " + Quoted(TestProgramFile()) + " " + Quoted(bin / "vorbex05")).status, 0);
  // The dump program: the real one, unless the case holds or fails it (a
  // table, or one part of it: fail_<table>_at_<part number>).
  Write(bin / "mysqldump",
        "#!/bin/sh\nd=$(dirname \"$0\")\n"
        "for a; do t=$a; case \"$a\" in --result-file=*) r=${a#*=};; esac; done\n"
        "o=${r##*/$t}; o=${o%.zal}\n"
        "if [ -e \"$d/fail_$t\" ] || [ -e \"$d/fail_${t}_at_$o\" ]; then\n"
        "  echo \"mysqldump: Got error: 1146: Table '$t' is held back\" >&2; exit 2\nfi\n"
        "[ -e \"$d/stall\" ] && { touch \"$d/stalled\"; exec sleep 1000; }\n"
        "[ -e \"$d/stall_midway\" ] && { printf -- '-- begun\\n' >\"$r\"; touch \"$d/stalled\"; exec sleep 1000; }\n"
        "[ -e \"$d/hold\" ] && { touch \"$d/held\"; while [ -e \"$d/hold\" ]; do sleep 0.05; done; }\n"
        "exec /usr/bin/mysqldump \"$@\"\n");
  // Write creates files without the execute bit, and the program could not start this script in
  // place of the real dump program.
  fs::permissions(bin / "mysqldump", fs::perms::owner_all);
  // The upload: at the transfer moment it starts an upload of its own and waits.
  Write(bin / "bck_uloz.bat",
        "d=$(dirname \"$0\")\n[ -e \"$d/stall_transfer\" ] && { touch \"$d/transferring\"; sleep 1000 & wait; }\n"
        "exit 0\n");
  WriteIni();
}

// Rewrites the settings from the current state, so it must run again whenever a folder in them
// changes, and before the run that should see the change.
void TBackupCase::WriteIni() const {
  Write(root_ / "bin/vorbex05.ini", "[LogOn]\r\nIP=127.0.0.1\r\nUser=" + id_ + "\r\nPassword=p\r\nSqlport=" +
                                        std::to_string(Server().port) + "\r\nDatabase=" + id_ + tables_[0].database +
                                        "\r\n[TForm1]\r\nsuiedit2_Text=" + WorkFolder().string() +
                                        "\r\nlabel3_Text=" + ZipFolder().string() + "\r\nVsechny=True\r\n");
}

void TBackupCase::ShareZipFolder(const std::filesystem::path& folder) {
  zipFolder_ = folder;
  WriteIni();
}

// Also drops the vxr database that RestoredChecksums loads into. The server's answer is ignored,
// so a failed cleanup does not fail the case.
TBackupCase::~TBackupCase() {
  std::set<std::string> databases;
  for (const TCaseTable& source : tables_) databases.insert(id_ + source.database);
  std::string sql = "drop user if exists " + id_ + "; drop database if exists vxr" + id_ + ";";
  for (const std::string& database : databases) sql += "drop database if exists " + database + ";";
  Server().Client(sql);
}

std::string TBackupCase::TableDatabase(const std::string& table) const {
  for (const TCaseTable& source : tables_)
    if (source.table == table) return id_ + source.database;
  return "";
}

// Gives each table a new row so that its checksum differs from the one before. The first call adds
// key 1001, the second 1002, so a table with unique keys must start with at most 1000 rows.
void TBackupCase::Change(bool deleteRows) {
  ++changes_;
  std::string sql;
  for (const TCaseTable& source : tables_) {
    const std::string name = id_ + source.database + "." + source.table;
    const std::string key = source.id == TIdKind::Missing ? "k" : "id";
    sql += "insert into " + name + " values ('" + std::to_string(1000 + changes_) + "', 'change " +
           std::to_string(changes_) + "');";
    // The bounds spare key 1 and all rows added by Change. Null keys match no comparison and stay
    // too.
    if (deleteRows) sql += "delete from " + name + " where " + key + " > 1 and " + key + " < 1000;";
  }
  Server().Client(sql);
}

void TBackupCase::OldDays(int emptyFolders, const std::vector<std::string>& backups) {
  // The names run from 10000001 upwards: eight digits, so they pass for dated folders, yet older
  // than real days. The Pruning condition in Script recognizes them by the prefix 1000, which
  // holds for up to 9999 folders.
  for (int i = 0; i < emptyFolders; ++i) fs::create_directories(ZipFolder() / std::to_string(10000001 + i));
  for (const std::string& day : backups) {
    fs::create_directories(ZipFolder() / day);
    // A minimal but valid archive whose dump ends with the completion line; the loose dump is
    // removed so that only the ZIP file stays in the day's folder.
    const ShellResult made = RunShell("cd " + Quoted(ZipFolder() / day) +
                                      " && printf -- '-- Dump completed on 2000-01-01  0:00:00\\n' >t.zal && python3 -m zipfile -c t.zip t.zal && rm t.zal");
    EXPECT_EQ(made.status, 0) << day;
  }
}

// The result is keyed by table name without its database, so sums of the sources and of the
// restored copies can be compared directly. Table names must therefore be unique within a case.
// The list must not be empty, as the statement needs a table.
std::map<std::string, std::string> ChecksumsOf(const std::vector<std::string>& tables) {
  std::string list;
  for (const std::string& table : tables) list += (list.empty() ? "" : ", ") + table;
  std::map<std::string, std::string> sums;
  for (const std::string& line : Lines(Server().Client("checksum table " + list))) {
    // From "c001.alfa", a tab and "123" this stores "123" under "alfa". A line with no dot before
    // its tab is skipped.
    const std::size_t tab = line.find('\t'), dot = line.find('.');
    if (tab != std::string::npos && dot < tab) sums[line.substr(dot + 1, tab - dot - 1)] = line.substr(tab + 1);
  }
  return sums;
}

// Starts the program in the background, polls for the planned moment, sends the signal, records
// the exit code and then looks for processes left behind. Results go to files in root_, which Run
// reads afterwards.
std::string TBackupCase::Script(const TRunPlan& plan, const std::string& mark) const {
  const bool scheduled = Contains(plan.switches, "/A:0");
  const std::string day = plan.day.empty() ? Today() : plan.day;
  // A scheduled run is done once it has packed its protocol.
  const std::string runDone = "[ zip/" + day + "/_protokol.zip -nt start.mark ]";
  // Left empty, there is no polling and a planned signal follows right after the start. Otherwise
  // up to 600 looks a tenth of a second apart wait for it: "missed" marks that they ran out,
  // "ended" that the program was gone first.
  std::string condition;
  switch (plan.moment) {
    case TMoment::None:
      if (scheduled) condition = runDone;
      break;
    case TMoment::Waiting:
      // SigCgt is the hexadecimal mask of caught signals, where signal n is bit n - 1, so bit 14
      // stands for SIGTERM (15). Until that bit is set a signal would kill the program by default
      // action instead of reaching its handler.
      condition = scheduled ? runDone
                            : "m=$(sed -n 's/^SigCgt:\\t//p' /proc/$p/status); [ $((0x${m:-0} >> 14 & 1)) = 1 ]";
      break;
    case TMoment::Dumping: condition = "[ -e bin/stalled ]"; break;
    // The beside deflate's data file stands for its deflate under way.
    case TMoment::Deflating:
      condition = "[ -e bin/stalled ] && ls zip/.vorbex05.tmp/*.deflate >/dev/null 2>&1";
      break;
    case TMoment::Zipping:
      // An archive this run stages (a killed run's may still be there); a
      // replacement is a link to the old archive, made now.
      condition = "find zip/.vorbex05.tmp zip/" + day + "/.vorbex05.tmp -maxdepth 3 -name '*.zip' -cnewer start.mark "
                  "2>/dev/null | grep -q .";
      break;
    // The trash lies under the XDG_DATA_HOME set below. The moment needs empty folders made by
    // OldDays, or nothing with this prefix ever arrives there.
    case TMoment::Pruning: condition = "ls data/Trash/files 2>/dev/null | grep -q '^1000'"; break;
    case TMoment::Transferring: condition = "[ -e bin/transferring ]"; break;
  }
  // Real timers only where the program is caught waiting for its first tick.
  const bool realTimers = plan.moment == TMoment::Waiting && !scheduled;
  // Marks of the previous run are removed first, or the polling would take them for this run's.
  // start.mark is touched before the start because the conditions compare file times with it.
  // Child processes inherit VX_TEST_MARK, which is how they are found later.
  std::string script = "unset DISPLAY\nexport XDG_DATA_HOME=" + Quoted(root_ / "data") + "\ncd " + Quoted(root_) +
                       "\nrm -f bin/stalled bin/transferring rc outliving missed ended\ntouch start.mark\n"
                       "env VX_TEST_MARK=" + mark + (realTimers ? "" : " VX_TEST_TICK_MS=50") +
                       (plan.day.empty() ? "" : " VX_TEST_DAY=" + plan.day) +
                       (plan.moment == TMoment::Zipping || plan.moment == TMoment::Pruning ? " VX_TEST_ITEM_PAUSE=1" : "") +
                       " VX_TEST_DUMP_IDLE_S=120 bin/vorbex05 " + plan.switches + " >out 2>err &\np=$!\n";
  // Every moment lasts a second or more (a stalled child, a pause for each
  // item, the first tick of a real timer), so a tenth of a second between
  // looks finds it; each look starts processes, which a matrix of cases
  // side by side would otherwise spend its cores on.
  if (!condition.empty())
    script += "i=0\nuntil " + condition + "; do i=$((i + 1)); [ $i -gt 600 ] && { touch missed; break; }; "
              "kill -0 $p 2>/dev/null || { touch ended; break; }; sleep 0.1; done\n";
  // A scheduled run does not end by itself after its backup, so it gets SIGTERM when the plan
  // names no signal.
  const int signal = plan.signal ? plan.signal : scheduled ? SIGTERM : 0;
  if (signal) script += "kill -" + std::to_string(signal) + " $p\n";
  // The shell reports a process killed by signal n as 128 + n. Children then get 600 looks, 0.05
  // seconds apart, to disappear; the file keeps the findings of the last look. The word boundary
  // keeps the mark of run 1 from matching run 10.
  script += "wait $p\necho $? >rc\n"
            "for i in $(seq 600); do grep -l -a -s 'VX_TEST_MARK=" + mark +
            "\\b' /proc/[0-9]*/environ >outliving; [ -s outliving ] || break; sleep 0.05; done\n";
  return script;
}

const TRunRecord& TBackupCase::Run(const TRunPlan& plan) {
  TRunRecord run;
  run.plan = plan;
  std::vector<std::string> sources;
  for (const TCaseTable& source : tables_) sources.push_back(id_ + source.database + "." + source.table);
  // Taken before the program starts: this is the content that an archive made by this run must
  // restore to, and CheckRestores compares against it.
  run.snapshot = ChecksumsOf(sources);
  // Must be read before the run, since Violations checks that this very folder survived it.
  newestBackupBefore_ = NewestBackup();
  const fs::path bin = root_ / "bin";
  // The helper scripts look for these flag files: "stall" stops a dump before it writes anything,
  // "stall_midway" after its first line, "stall_transfer" holds the upload.
  if (plan.moment == TMoment::Dumping) Write(bin / "stall", "");
  if (plan.moment == TMoment::Deflating) Write(bin / "stall_midway", "");
  if (plan.moment == TMoment::Transferring) Write(bin / "stall_transfer", "");
  // An entry may also name one part: "alfa_at_2" fails only the dump written to alfa2.zal, because
  // the script cuts the table name and ".zal" off the file name and compares the remaining 2.
  for (const std::string& table : plan.failingTables) Write(bin / ("fail_" + table), "");

  // Process id and run number make the mark unique among test processes and runs, so the search
  // through /proc does not report another case's children.
  const std::string mark = id_ + "p" + std::to_string(getpid()) + "r" + std::to_string(runs_.size());
  Write(root_ / "run.sh", Script(plan, mark));
  RunShell("sh " + Quoted(root_ / "run.sh"));
  run.exitCode = std::atoi(FileBytes(root_ / "rc").c_str());
  run.out = FileBytes(root_ / "out");
  run.err = FileBytes(root_ / "err");
  run.endedEarly = fs::exists(root_ / "ended");
  // A run that ended before its moment was not hit by the signal and is judged like an ordinary
  // one.
  run.killed = plan.signal == SIGKILL && !run.endedEarly;
  if (fs::exists(root_ / "missed"))
    ADD_FAILURE() << id_ << ": the run never reached the moment " << MomentName(plan.moment) << "\n" << run.err;
  // Each line is a path such as /proc/123/environ; the cmdline beside it tells which program it
  // is.
  for (const std::string& line : Lines(FileBytes(root_ / "outliving")))
    run.outliving.push_back(line + ": " + FileBytes(fs::path(line).parent_path() / "cmdline"));
  for (const auto& entry : fs::directory_iterator(WorkFolder()))
    if (entry.path().extension() == ".zal") run.leftDumps.push_back(entry.path().filename().string());
  // The output of a killed run may break off anywhere, so nothing is concluded from it;
  // CheckRestores allows for both outcomes instead.
  if (!run.killed) run.archived = ArchivedTables(run.out);

  // The flags would otherwise hold or fail the next run as well.
  for (const char* flag : {"stall", "stall_midway", "stall_transfer"}) fs::remove(bin / flag);
  for (const std::string& table : plan.failingTables) fs::remove(bin / ("fail_" + table));
  runs_.push_back(std::move(run));
  return runs_.back();
}

// Judges by the protocol alone: a table counts as archived when some line of it reports " - hotovo
// - " and no line of it, or of its database, reports an error. One failed part of a divided table
// is thus enough to exclude it.
std::set<std::string> TBackupCase::ArchivedTables(const std::string& protocol) const {
  std::set<std::string> archived;
  const std::vector<std::string> lines = Lines(protocol);
  if (std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return Contains(l, kNothingLine); }))
    return archived;
  for (const TCaseTable& source : tables_) {
    const std::string upper = Upper(source.table);
    const std::string database = Upper(id_ + source.database);
    bool done = false, failed = false;
    for (const std::string& line : lines) {
      if (!NamesTable(line, upper) && !Contains(line, " " + database + " - CHYBA")) continue;
      done = done || Contains(line, " - hotovo - ");
      failed = failed || Contains(line, "CHYBA");
    }
    if (done && !failed) archived.insert(source.table);
  }
  return archived;
}

std::string TBackupCase::NewestBackup() const {
  for (const fs::path& folder : DatedFolders(ZipFolder()))
    if (HoldsTableArchive(folder)) return folder.string();
  return "";
}

// The commands that load a table from where the README says; empty when no
// archive holds it.
std::string TBackupCase::RestoreCommands(const std::string& table, const std::string& target) const {
  // Paged archives lie directly in the ZIP folder, named like "20240131_alfa1.zip". Part 1 shows
  // that a day has the table; the newest such day goes into the variables set ahead of the
  // README's loop.
  if (paged_) {
    std::vector<std::string> days;
    if (!fs::exists(ZipFolder())) return "";
    for (const auto& entry : fs::directory_iterator(ZipFolder())) {
      const std::string name = entry.path().filename().string();
      if (name.size() > 9 && name.substr(8) == "_" + table + "1.zip") days.push_back(name.substr(0, 8));
    }
    if (days.empty()) return "";
    std::sort(days.rbegin(), days.rend());
    return "cd " + Quoted(ZipFolder()) + "\nd=" + days[0] + " t=" + table + " db=" + target + "\n" + ReadmeLoop();
  }
  // Looks at the first and the last table only, so a case that uses named databases must have one
  // of them at either end of its list.
  const bool allDatabases = tables_[0].database != "" || tables_.back().database != "";
  for (const fs::path& folder : DatedFolders(ZipFolder())) {
    // A ZIP folder shared with programs of other databases: the date folder
    // holds the first one's backup of the day, the others' are in a folder
    // of their database's name inside it.
    const fs::path inside = folder / TableDatabase(table) / (table + ".zip");
    fs::path archive = inside;
    if (!allDatabases) {
      const std::string head =
          RunShell("unzip -p " + Quoted(folder / "_protokol.zip") + " 2>/dev/null | head -c 400").output;
      const bool own = Contains(head, "databáze " + TableDatabase(table) + " (server ");
      // The day's folder itself is used when its protocol names this table's database, or when it
      // names none and no subfolder holds the archive. If the chosen archive is missing, the
      // search goes on to the next older day.
      if (own || (!Contains(head, "databáze ") && !fs::exists(inside))) archive = folder / (table + ".zip");
    }
    if (fs::exists(archive)) return ReadmeRestoreLine(archive.string(), target);
  }
  return "";
}

// Restores each table into a database of its own and gives its checksum, "none" when no archive
// was found, or "restore failed". All loads run in one shell script.
std::map<std::string, std::string> TBackupCase::RestoredChecksums() const {
  const std::string target = "vxr" + id_;
  // The function stands in for the client that the README's commands call and points it at the
  // test server; "command" keeps it from calling itself.
  std::string script = "mariadb() { command mariadb --no-defaults -uroot --socket='" + Server().socket +
                       "' \"$@\"; }\nmariadb -e 'drop database if exists " + target + "; create database " +
                       target + "'\n";
  std::map<std::string, std::string> sums;
  std::vector<std::string> restored;
  for (const TCaseTable& source : tables_) {
    const std::string load = RestoreCommands(source.table, target);
    sums[source.table] = "none";
    if (load.empty()) continue;
    // The parentheses open a subshell, so a changed folder or variable does not reach the next
    // table's commands.
    script += "(" + load + ") >/dev/null 2>&1 || echo 'restore failed: " + source.table + "'\n";
    restored.push_back(target + "." + source.table);
  }
  if (restored.empty()) return sums;
  const ShellResult shell = RunShell(script);
  for (const auto& [table, sum] : ChecksumsOf(restored)) sums[table] = sum;
  // Comes after the checksums on purpose: a load that broke off can leave a table that still has a
  // checksum, and the failure must replace it. The prefix is 16 characters long.
  for (const std::string& line : Lines(shell.output))
    if (line.rfind("restore failed: ", 0) == 0) sums[line.substr(16)] = "restore failed";
  return sums;
}

std::string TBackupCase::RestoredChecksum(const std::string& table) const { return RestoredChecksums().at(table); }

void TBackupCase::CheckRestores(std::vector<std::string>& violations) const {
  const std::map<std::string, std::string> restored = RestoredChecksums();
  for (const TCaseTable& source : tables_) {
    std::set<std::string> accepted;
    bool archivedOnce = false;
    // Goes back from the newest run to the last one that archived the table. Its snapshot is
    // accepted, and so are those of killed runs after it, which may or may not have finished the
    // archive. After an archived, a killed and a failed run, the first two snapshots are valid and
    // the third is not.
    for (auto run = runs_.rbegin(); run != runs_.rend() && !archivedOnce; ++run) {
      if (run->killed) accepted.insert(run->snapshot.at(source.table));
      if (run->archived.count(source.table)) {
        accepted.insert(run->snapshot.at(source.table));
        archivedOnce = true;
      }
    }
    const std::string& sum = restored.at(source.table);
    // Having no archive is wrong only once some run reported one; any other result must be an
    // accepted checksum, which "restore failed" is not.
    if (sum == "none" ? archivedOnce : !accepted.count(sum))
      violations.push_back("1: " + source.table + " restores as " + sum);
  }
}

void TBackupCase::CheckZipFolder(std::vector<std::string>& violations) const {
  if (!fs::exists(ZipFolder())) return;
  std::string zips;
  for (auto entry = fs::recursive_directory_iterator(ZipFolder()); entry != fs::recursive_directory_iterator(); ++entry) {
    // Known leftovers are passed over together with everything below them.
    if (leftovers_.count(entry->path())) {
      entry.disable_recursion_pending();
      continue;
    }
    const std::string name = entry->path().filename().string();
    if (name[0] == '.') violations.push_back("3: hidden entry " + entry->path().string());
    if (!entry->is_regular_file()) continue;
    if (entry->path().extension() != ".zip") violations.push_back("3: not an archive " + entry->path().string());
    else if (entry->file_size() == 0) violations.push_back("3: empty archive " + entry->path().string());
    else zips += " " + Quoted(entry->path());
  }
  if (zips.empty()) return;
  const ShellResult tested =
      RunShell("for f in" + zips + "; do unzip -tq \"$f\" >/dev/null 2>&1 || echo \"$f\"; done");
  for (const std::string& bad : Lines(tested.output)) violations.push_back("3: unzip -t fails on " + bad);
}

void TBackupCase::CheckExitCode(const TRunRecord& run, std::vector<std::string>& violations) const {
  const std::string code = std::to_string(run.exitCode);
  if (run.killed) {
    // The shell's code for SIGKILL is 128 + 9 = 137.
    if (run.exitCode != 128 + SIGKILL) violations.push_back("4: killed, yet exit code " + code);
    return;
  }
  const bool allDatabases = Contains(run.plan.switches, "/B:*");
  bool allArchived = true;
  for (const TCaseTable& source : tables_) {
    // In a run over all databases, a table is expected in the archives only if the protocol has a
    // heading for its database, such as "***** C001 *****".
    const bool inRun = !allDatabases || Contains(run.out, "***** " + Upper(id_ + source.database) + " *****");
    allArchived = allArchived && (!inRun || run.archived.count(source.table));
  }
  // Looks at the plan's own signal: the SIGTERM that Script adds to end a scheduled run does not
  // make it a stopped one.
  const bool signalled = run.plan.signal && !run.endedEarly;
  const bool inRun = run.plan.moment != TMoment::None && run.plan.moment != TMoment::Waiting;
  if (signalled && inRun) {
    if (run.exitCode != 1) violations.push_back("4: stopped, yet exit code " + code);
    if (!Contains(run.out, kStopLine)) violations.push_back("4: stopped, yet no stop line");
    return;
  }
  const bool clean = allArchived && !Contains(run.out, "CHYBA") && run.err.empty();
  // A scheduled run signalled while waiting has already packed its protocol, so it falls under the
  // ordinary rule below. Any other was stopped before it backed up anything.
  const bool endedBeforeItsRun = signalled && !Contains(run.plan.switches, "/A:0");
  if (endedBeforeItsRun) {
    if (run.exitCode != 1) violations.push_back("4: ended before its run, yet exit code " + code);
    if (!Contains(run.err, kStopLine) || !Contains(run.err, kNothingLine))
      violations.push_back("4: ended before its run, yet stderr does not say it was stopped and backed up nothing");
  } else if ((run.exitCode == 0) != clean) {
    violations.push_back("4: exit code " + code + (clean ? " though every table was archived" : " though a table was not archived"));
  }
}

// A dump that was finished but not archived is the only copy of that run's work, so it must still
// lie in the work folder. The prefix match accepts parts: alfa2.zal counts for alfa.
void TBackupCase::CheckLeftDumps(const TRunRecord& run, std::vector<std::string>& violations) const {
  if (run.killed) return;
  for (const TCaseTable& source : tables_) {
    const std::string upper = Upper(source.table);
    bool dumped = false;
    for (const std::string& line : Lines(run.out)) dumped = dumped || (NamesTable(line, upper) && Contains(line, " - hotovo - "));
    if (!dumped || run.archived.count(source.table)) continue;
    const bool kept = std::any_of(run.leftDumps.begin(), run.leftDumps.end(),
                                  [&](const std::string& dump) { return dump.rfind(source.table, 0) == 0; });
    if (!kept) violations.push_back("6: the dump of " + source.table + " was not archived and is gone");
  }
  // What a killed run left is named by the next.
  if (runs_.size() < 2 || !runs_[runs_.size() - 2].killed) return;
  for (const std::string& dump : runs_[runs_.size() - 2].leftDumps)
    if (!Contains(run.out, Upper(dump) + kTrashedSuffix)) violations.push_back("6: " + dump + " left by the killed run is not named");
}

// Judges the latest run, so Run must have been called at least once. The number that starts a
// message tells which rule was broken; an empty result means that all hold.
std::vector<std::string> TBackupCase::Violations() {
  std::vector<std::string> violations;
  const TRunRecord& run = runs_.back();
  CheckRestores(violations);
  if (!newestBackupBefore_.empty() && !(fs::exists(newestBackupBefore_) && HoldsTableArchive(newestBackupBefore_)))
    violations.push_back("2: the newest backup " + newestBackupBefore_ + " is gone");
  // A killed run had no chance to clear its staged files, so the checks for leftovers wait until a
  // later run.
  if (!run.killed) CheckZipFolder(violations);
  if (!run.killed && fs::exists(WorkFolder() / ".vorbex05.tmp"))
    violations.push_back("3: the work folder keeps " + RunShell("ls -A " + Quoted(WorkFolder() / ".vorbex05.tmp")).output);
  CheckExitCode(run, violations);
  for (const std::string& process : run.outliving) violations.push_back("5: outlives the program: " + process);
  CheckLeftDumps(run, violations);
  if (!violations.empty()) {
    // Added only to a failure, as evidence for the reader. The filter hides the empty folders of
    // OldDays, which could otherwise fill the 60 lines.
    violations.push_back("ZIP folder:\n" + RunShell("cd " + Quoted(ZipFolder()) + " && find . | sort | grep -v '^./1000' | head -60").output);
    violations.push_back("protocol:\n" + run.out + run.err);
  }
  return violations;
}
