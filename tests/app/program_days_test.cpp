// Backups as days go by: generated sequences of runs on virtual dates (a
// good run, a failing dump, a killed run, a run after rows were deleted, a
// second run the same day, pruning), against databases changed between the
// runs, each run checked by the six rules of backup_case.h; and the cases of
// those sequences that lost backups before, one by one.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <cstdlib>
#include <random>
#include <thread>

#include "platform/rtl/text.h"
#include "tests/app/backup_case.h"
#include "tests/fixtures/mariadb/server.h"
#include "tests/support/file_reader.h"
#include "tests/support/shell_runner.h"

namespace fs = std::filesystem;

namespace {

// CHECKSUM TABLE of a table (database.table) of the source.
std::string SourceChecksum(const std::string& table) { return ChecksumsOf({table}).begin()->second; }

// The date n days after 1 March 2030, as yyyymmdd.
std::string Day(int n) { return DayAfter(2030, 3, n); }

enum class TLayout { DateFolders, Paged, AllDatabases };

struct TSequence {
  const char* name;
  TLayout layout;
  const char* switches;
  unsigned seed;
};

// Each sequence is drawn from its seed, so a failure can be run again as it was.
const TSequence kSequences[] = {
    {"DateFoldersKeepingTwo", TLayout::DateFolders, "/A: /P:2", 1},
    {"DateFoldersKeepingThree", TLayout::DateFolders, "/A: /P:3", 2},
    {"DateFolders", TLayout::DateFolders, "/A:", 3},
    {"PagedKeepingTwo", TLayout::Paged, "/A: /M:2 /P:2", 4},
    {"Paged", TLayout::Paged, "/A: /M:1", 5},
    {"AllDatabases", TLayout::AllDatabases, "/B:* /A:", 6},
};

constexpr int kRunsPerSequence = 8;

std::vector<TCaseTable> TablesOf(TLayout layout) {
  if (layout == TLayout::AllDatabases) return {{"a", "alfa", 3}, {"a", "beta", 2}, {"b", "gama", 2}};
  return {{"", "alfa", 5}, {"", "beta", 2}};
}

// One sequence; what broke, by step and rule.
std::vector<std::string> RunSequence(const std::string& id, const TSequence& sequence) {
  TBackupCase backup(id, TablesOf(sequence.layout), sequence.layout == TLayout::Paged);
  std::mt19937 draw(sequence.seed);
  std::vector<std::string> violations;
  int day = 0;
  for (int step = 0; step < kRunsPerSequence; ++step) {
    if (step > 0 && draw() % 3 != 0) day += 1 + static_cast<int>(draw() % 2);  // else the same day again
    TRunPlan plan = Plan(sequence.switches, TMoment::None, 0, Day(day));
    std::string what = "good";
    switch (draw() % 5) {
      case 0: break;
      case 1:
        what = "failing dump";
        plan.failingTables = {draw() % 2 ? "alfa" : "beta"};
        if (sequence.layout == TLayout::AllDatabases && draw() % 2) plan.failingTables = {"gama"};
        // A paged table of which one part fails: its other parts are no backup either.
        if (sequence.layout == TLayout::Paged && draw() % 2) plan.failingTables = {"alfa_at_2"};
        break;
      case 2:
        what = "killed while zipping";
        plan.moment = TMoment::Zipping;
        plan.signal = draw() % 2 ? SIGKILL : SIGTERM;
        break;
      case 3:
        what = "killed while dumping";
        plan.moment = TMoment::Dumping;
        plan.signal = SIGKILL;
        break;
      case 4: what = "after rows were deleted"; break;
    }
    backup.Change(what == "after rows were deleted");
    backup.Run(plan);
    for (const std::string& violation : backup.Violations())
      violations.push_back("step " + std::to_string(step) + " (" + Day(day) + ", " + what + "): " + violation);
  }
  return violations;
}

TEST(DaySequences, EachRunOfEachSequenceKeepsTheRulesOfABackup) {
  // VX_CASES narrows them to the sequences whose names hold it.
  const char* only = std::getenv("VX_CASES");
  std::vector<std::string> failures;
  std::mutex lock;
  std::vector<std::thread> sequences;
  for (std::size_t i = 0; i < std::size(kSequences); ++i)
    if (!only || std::string(kSequences[i].name).find(only) != std::string::npos) sequences.emplace_back([&, i] {
      const std::vector<std::string> broken = RunSequence(CaseId("vx_d", i), kSequences[i]);
      const std::lock_guard<std::mutex> hold(lock);
      for (const std::string& violation : broken) failures.push_back(std::string(kSequences[i].name) + ": " + violation);
    });
  for (std::thread& sequence : sequences) sequence.join();
  for (const std::string& failure : failures) ADD_FAILURE() << failure;
  std::printf("%zu sequences of %d runs, %zu violations\n", std::size(kSequences), kRunsPerSequence, failures.size());
}

void ExpectNoViolations(TBackupCase& backup) {
  for (const std::string& violation : backup.Violations()) ADD_FAILURE() << violation;
}

// A day's second paged run after rows were deleted: the ZIP folder holds
// exactly that run's parts of each table, so the README's loop brings back
// the table as it is now, not the rows the first run saw.
TEST(DaySequences, ASecondPagedRunOfTheDayAfterRowsWereDeletedRestoresExactlyTheSource) {
  TBackupCase backup("vx_e000", {{"", "alfa", 6}, {"", "beta", 3}}, true);
  backup.Run(Plan("/A: /M:1"));
  ExpectNoViolations(backup);
  backup.Change(true);
  backup.Run(Plan("/A: /M:1"));
  ExpectNoViolations(backup);
  for (const std::string table : {"alfa", "beta"})
    EXPECT_EQ(backup.RestoredChecksum(table), SourceChecksum("vx_e000." + table)) << table;
  // Two rows each now: parts 1 and 2, and the empty part 3 a multiple gets.
  std::set<std::string> parts;
  for (const auto& entry : fs::directory_iterator(backup.ZipFolder())) parts.insert(entry.path().filename().string());
  std::set<std::string> expected;
  for (const std::string table : {"alfa", "beta"})
    for (int n = 1; n <= 3; ++n) expected.insert(Today() + "_" + table + std::to_string(n) + ".zip");
  EXPECT_EQ(parts, expected);
  EXPECT_TRUE(Contains(backup.Runs().back().out, AnsiToUtf8(" - část z dřívějšího běhu dnes přesunuta do koše")));
}

// Two days whose dumps all failed left date folders that hold only their
// protocols; the third failing day, pruning with /P:3, still keeps the one
// good backup.
TEST(DaySequences, PruningAfterTwoFailedDaysKeepsTheLastGoodBackup) {
  TBackupCase backup("vx_e001", {{"", "alfa", 2}, {"", "beta", 2}}, false);
  TRunPlan plan = Plan("/A: /P:3", TMoment::None, 0, Day(0));
  backup.Run(plan);
  ExpectNoViolations(backup);
  plan.failingTables = {"alfa", "beta"};
  for (int day = 1; day <= 3; ++day) {
    plan.day = Day(day);
    backup.Change();
    EXPECT_EQ(backup.Run(plan).exitCode, 1);
    ExpectNoViolations(backup);
  }
  EXPECT_TRUE(fs::exists(backup.ZipFolder() / Day(0) / "alfa.zip"));
  EXPECT_TRUE(fs::exists(backup.ZipFolder() / Day(3) / "_protokol.zip"));
}

// An earlier version, killed on day 1, left a 0-byte alfa.zip there, one
// with damaged data, archives of an empty and of a cut-short dump, and its
// scratch files: none is a backup, so the days on which alfa fails,
// pruning with /P:2, keep day 0's good alfa.zip. The scratch files no
// process holds are moved to the trash and named; the one a process holds
// stays, and so do the user's files of like names.
TEST(DaySequences, PruningCountsOnlyWholeArchivesAndSweepsAnEarlierVersionsScratchFiles) {
  TBackupCase backup("vx_e006", {{"", "alfa", 2}, {"", "beta", 2}}, false);
  TRunPlan plan = Plan("/A: /P:2", TMoment::None, 0, Day(0));
  backup.Run(plan);
  ExpectNoViolations(backup);
  const fs::path zip = backup.ZipFolder();
  const std::string good = FileBytes(zip / Day(0) / "alfa.zip");
  fs::create_directories(zip / Day(1));
  std::ofstream(zip / Day(1) / "alfa.zip");
  // And one whose headers read but whose data are damaged, in a dated folder after it.
  fs::create_directories(zip / (Day(1) + "_b"));
  std::string damaged = good;
  damaged[100] = static_cast<char>(damaged[100] ^ 0x55);
  std::ofstream(zip / (Day(1) + "_b") / "alfa.zip", std::ios::binary) << damaged;
  // And whole archives it zipped from a failed dump: empty, and cut short before the dump's end.
  for (const auto& [folder, bytes] : {std::pair{"_c", 0}, std::pair{"_d", 300}}) {
    const fs::path dated = zip / (Day(1) + folder);
    fs::create_directories(dated);
    EXPECT_EQ(RunShell("cd " + Quoted(dated) + " && unzip -p " + Quoted(zip / Day(0) / "alfa.zip") + " | head -c " +
                       std::to_string(bytes) + " >alfa.zal && python3 -m zipfile -c alfa.zip alfa.zal && rm alfa.zal")
                  .status,
              0);
  }
  // Made as the library makes them: readable by their owner only.
  for (const fs::path& scratch : {zip / "VMSa1b2c3", zip / Day(0) / "VMSd4e5f6", zip / Day(1) / "VMS000000",
                                 zip / Day(0) / "VMSheld00"}) {
    std::ofstream(scratch) << "scratch";
    fs::permissions(scratch, fs::perms::owner_read | fs::perms::owner_write);
  }
  std::ifstream held(zip / Day(0) / "VMSheld00");  // a process that still has it open
  // The user's own files of like names: outside the program's folders, made
  // by no mkstemp, or of another length.
  const std::vector<fs::path> users = {zip / "reports" / "2024" / "VMS2024Q4", backup.WorkFolder() / "notes" / "VMSREPORT",
                                       zip / "VMSBACKUP", zip / Day(0) / "VMSQUARTER4"};
  for (const fs::path& file : users) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "the user's";
  }
  for (const fs::path& file : {users[0], users[3]})
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  plan.failingTables = {"alfa"};
  for (int day = 2; day <= 3; ++day) {
    plan.day = Day(day);
    backup.Change();
    EXPECT_EQ(backup.Run(plan).exitCode, 1);
    EXPECT_EQ(FileBytes(zip / Day(0) / "alfa.zip"), good) << Day(day);
  }
  for (const char* folder : {"", "_b", "_c", "_d"})
    EXPECT_FALSE(fs::exists(zip / (Day(1) + folder))) << folder;  // they held no backup
  EXPECT_TRUE(fs::exists(zip / Day(0) / "VMSheld00"));
  for (const fs::path& file : users) EXPECT_EQ(FileBytes(file), "the user's") << file;
  for (const char* swept : {"VMSa1b2c3", "VMSd4e5f6"}) {
    EXPECT_FALSE(fs::exists(zip / swept) || fs::exists(zip / Day(0) / swept)) << swept;
    EXPECT_TRUE(fs::exists(backup.WorkFolder().parent_path() / "data" / "Trash" / "files" / swept)) << swept;
    EXPECT_TRUE(Contains(backup.Runs()[1].out, std::string(swept) + AnsiToUtf8(" - odpadní soubor dřívějšího běhu přesunut do koše")))
        << backup.Runs()[1].out;
  }
  EXPECT_EQ(backup.RestoredChecksum("alfa"), backup.Runs()[0].snapshot.at("alfa"));
}

// Programs of two databases, each with a table alfa, share a ZIP folder; on
// day 1 the other's program backs up into the date folder first, and this
// one's alfa fails from then on. Pruning with /P:2 counts only this
// database's archives, wherever in the date folder they are: the other's
// alfa.zip is not this alfa's newest, so day 0's good one stays.
TEST(DaySequences, PruningInASharedZipFolderCountsOnlyItsOwnDatabasesArchives) {
  TBackupCase own("vx_e008", {{"", "alfa", 2}, {"", "beta", 2}}, false);
  TBackupCase other("vx_e009", {{"", "alfa", 3}}, false);
  other.ShareZipFolder(own.ZipFolder());
  const fs::path zip = own.ZipFolder();
  TRunPlan plan = Plan("/A: /P:2", TMoment::None, 0, Day(0));
  ASSERT_EQ(own.Run(plan).exitCode, 0) << own.Runs().back().err;
  const std::string good = FileBytes(zip / Day(0) / "alfa.zip");
  plan.failingTables = {"alfa"};
  for (int day = 1; day <= 3; ++day) {
    plan.day = Day(day);
    if (day == 1) {
      ASSERT_EQ(other.Run(Plan("/A:", TMoment::None, 0, Day(1))).exitCode, 0) << other.Runs().back().err;
    }
    own.Change();
    EXPECT_EQ(own.Run(plan).exitCode, 1);
    EXPECT_EQ(FileBytes(zip / Day(0) / "alfa.zip"), good) << Day(day);
  }
  EXPECT_TRUE(fs::exists(zip / Day(1) / "vx_e008" / "beta.zip"));
  EXPECT_TRUE(fs::exists(zip / Day(1) / "alfa.zip"));  // the other's, and its newest
}

// SIGKILL while a database of the all-databases backup is being archived: the
// second start backs that database up whole.
TEST(DaySequences, ASigkillWhileZippingADatabaseOfAllThenASecondStartBacksItUpWhole) {
  TBackupCase backup("vx_e002", {{"a", "alfa", 3}, {"a", "beta", 2}, {"b", "gama", 2}}, false);
  backup.Run(Plan("/B:* /A:", TMoment::Zipping, SIGKILL));
  ExpectNoViolations(backup);
  const TRunRecord& next = backup.Run(Plan("/B:* /A:"));
  EXPECT_EQ(next.exitCode, 0) << next.err;
  ExpectNoViolations(backup);
  for (const char* database : {"vx_e002a", "vx_e002b"})
    EXPECT_TRUE(fs::exists(backup.ZipFolder() / Today() / database / "_protokol.zip")) << database;
  for (const std::string table : {"vx_e002a.alfa", "vx_e002a.beta", "vx_e002b.gama"})
    EXPECT_EQ(backup.RestoredChecksum(table.substr(9)), SourceChecksum(table)) << table;
}

// SIGHUP (a terminal closed) during a dump: the run stops as for SIGTERM, its
// protocol ends with the stop, no dump program is left, exit code 1.
TEST(DaySequences, ASighupDuringADumpStopsTheRunAndLeavesNoDumpProgram) {
  TBackupCase backup("vx_e003", {{"", "alfa", 2}}, false);
  const TRunRecord& run = backup.Run(Plan("/A:", TMoment::Dumping, SIGHUP));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.outliving.empty());
  const std::string protocol = AnsiToUtf8(FileBytes(backup.WorkFolder() / "_protokol.zal"));
  EXPECT_TRUE(Contains(protocol, AnsiToUtf8("ALFA - CHYBA: mysqldump skončil s kódem 143"))) << protocol;
  EXPECT_TRUE(Contains(protocol, AnsiToUtf8("CHYBA: záloha přerušena"))) << protocol;
  ExpectNoViolations(backup);
}

// Two programs share one ZIP folder: the scheduled one, held off by the
// other's run, names the refusal once in its work folder's protocol, tries
// again at each tick and backs up once the other is done, into a folder of
// its database inside the date folder the other's backup holds; its archived
// protocol still names the refusal, so it exits 1 when ended.
TEST(DaySequences, AScheduledRunRefusedByAnotherRunIsRecordedAndTriedAgain) {
  TBackupCase first("vx_e004", {{"", "alfa", 2}}, false);
  TBackupCase second("vx_e005", {{"", "beta", 2}}, false);
  second.ShareZipFolder(first.ZipFolder());
  const std::string day = Day(10);
  auto start = [&](const TBackupCase& backup, const std::string& switches) {
    const fs::path root = backup.Root();
    return "XDG_DATA_HOME=" + Quoted(root / "data") + " VX_TEST_TICK_MS=50 VX_TEST_DAY=" + day + " " +
           Quoted(root / "bin/vorbex05") + " " + switches + " >" + Quoted(root / "out") + " 2>" + Quoted(root / "err") +
           " &\n";
  };
  // A state that never comes ends the script, and the programs it started.
  auto until = [](const std::string& condition) {
    return "i=0; until " + condition + "; do i=$((i + 1)); [ $i -gt 1200 ] && { kill -9 $p1 $p2 2>/dev/null; wait; exit 9; }; "
           "sleep 0.05; done\n";
  };
  const fs::path refusal = second.WorkFolder() / "_protokol.zal";
  const fs::path packed = first.ZipFolder() / day / "vx_e005" / "_protokol.zip";
  std::ofstream(first.Root() / "bin/hold") << "";
  const ShellResult shell = RunShell(
      "unset DISPLAY\n" + start(first, "/A:") + "p1=$!\n" + until("[ -e " + Quoted(first.Root() / "bin/held") + " ]") +
      start(second, "/A:00:00:00") + "p2=$!\n" +
      // The protocol file is made empty and then written: its text, not the file, marks the refusal.
      until("grep -qs 'programu (' " + Quoted(refusal)) + "sleep 0.5\ncp " + Quoted(refusal) + " " +
      Quoted(second.Root() / "refusal") + "\nrm " + Quoted(first.Root() / "bin/hold") + "\nwait $p1\necho $?\n" +
      until("unzip -p " + Quoted(packed) + " 2>/dev/null | grep -q BETA") + "kill -TERM $p2\nwait $p2\necho $?\n");
  ASSERT_EQ(shell.status, 0) << FileBytes(second.Root() / "err");
  EXPECT_EQ(shell.output, "0\n1\n");
  const std::string refused = AnsiToUtf8("CHYBA: složku právě zálohuje jiný běh programu");
  const std::string early = AnsiToUtf8(FileBytes(second.Root() / "refusal"));
  EXPECT_EQ(early.find(refused), early.rfind(refused)) << early;
  EXPECT_TRUE(Contains(early, refused)) << early;
  const std::string protocol = AnsiToUtf8(RunShell("unzip -p " + Quoted(packed)).output);
  EXPECT_TRUE(Contains(protocol, refused)) << protocol;
  EXPECT_TRUE(Contains(protocol, "BETA - hotovo - 2")) << protocol;
  EXPECT_FALSE(Contains(protocol, "_PROTOKOL.ZAL")) << protocol;  // its own refusal is no earlier run's file
  EXPECT_TRUE(fs::exists(first.ZipFolder() / day / "alfa.zip"));
  EXPECT_TRUE(fs::exists(first.ZipFolder() / day / "vx_e005" / "beta.zip"));
  EXPECT_TRUE(Contains(RunShell("unzip -p " + Quoted(first.ZipFolder() / day / "_protokol.zip")).output,
                       "ALFA - hotovo - 2"));
}

// A scheduled program runs on two days (the days pass under it, read from
// a file), then is ended: its exit code tells whether any of its runs
// failed, not only the last one.
TEST(DaySequences, AScheduledProgramsExitCodeTellsEveryRunSinceItStarted) {
  struct TCase {
    bool firstFails, secondFails;
    int exitCode;
  };
  const TCase cases[] = {{true, false, 1}, {false, true, 1}, {false, false, 0}};
  for (std::size_t n = 0; n < std::size(cases); ++n) {
    const TCase& c = cases[n];
    TBackupCase backup(CaseId("vx_f", n), {{"", "alfa", 2}}, false);
    const fs::path root = backup.Root(), dayFile = root / "day";
    // The day to come, with alfa's dump failing on it or not (while bin/fail_alfa is there).
    auto set = [&](int d, bool fails) {
      return std::string(fails ? "touch " : "rm -f ") + Quoted(root / "bin/fail_alfa") + "\necho " + Day(d) + " >" +
             Quoted(root / "day.new") + " && mv " + Quoted(root / "day.new") + " " + Quoted(dayFile) + "\n";
    };
    // A day's run is done once it has packed its protocol and, where alfa
    // was archived, removed its dump (its last step: a stop before it would
    // cut the run short); a run that never comes ends the script.
    auto await = [&](int d, bool fails) {
      const std::string done = "[ -e " + Quoted(backup.ZipFolder() / Day(d) / "_protokol.zip") + " ]" +
                               (fails ? "" : " && [ ! -e " + Quoted(backup.WorkFolder() / "alfa.zal") + " ]");
      return "i=0; until " + done + "; do i=$((i + 1)); [ $i -gt 1200 ] && { kill -9 $p; exit 9; }; sleep 0.05; done\n";
    };
    const ShellResult shell = RunShell(
        "unset DISPLAY\n" + set(40, c.firstFails) + "XDG_DATA_HOME=" + Quoted(root / "data") +
        " VX_TEST_TICK_MS=50 VX_TEST_DAY_FILE=" + Quoted(dayFile) + " " + Quoted(root / "bin/vorbex05") +
        " /A:00:00:00 >" + Quoted(root / "out") + " 2>" + Quoted(root / "err") + " &\np=$!\n" + await(40, c.firstFails) +
        set(41, c.secondFails) + await(41, c.secondFails) + "kill -TERM $p\nwait $p\necho $?\n");
    ASSERT_EQ(shell.status, 0) << FileBytes(root / "err");
    EXPECT_EQ(shell.output, std::to_string(c.exitCode) + "\n") << n << "\n" << FileBytes(root / "out");
    for (int d : {40, 41}) {
      const bool fails = d == 40 ? c.firstFails : c.secondFails;
      const std::string protocol = RunShell("unzip -p " + Quoted(backup.ZipFolder() / Day(d) / "_protokol.zip")).output;
      EXPECT_EQ(Contains(protocol, "ALFA - hotovo - 2"), !fails) << n << " " << Day(d) << "\n" << protocol;
    }
  }
}

}  // namespace

namespace {

// The files below a folder with their bytes, by path relative to it.
std::map<std::string, std::string> FilesBelow(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = FileBytes(entry.path());
  return files;
}

// Paged programs of two databases, each with a table alfa, share a ZIP
// folder on different days. The README's loop takes the newest day that
// holds alfa's parts, so the second database's parts would stand in for the
// first's backup: the second names alfa and the first's source and archives
// none of its parts (exit 1), and touches nothing of the first's; its other
// table is archived. The first's later runs go on as before.
TEST(DaySequences, APagedTableOfAnotherDatabaseOnAnEarlierDayIsNotArchivedBesideIt) {
  TBackupCase first("vx_e010", {{"", "alfa", 3}}, true);
  TBackupCase second("vx_e011", {{"", "alfa", 2}, {"", "beta", 2}}, true);
  second.ShareZipFolder(first.ZipFolder());
  const fs::path zip = first.ZipFolder();
  ASSERT_EQ(first.Run(Plan("/A: /M:1", TMoment::None, 0, Day(0))).exitCode, 0) << first.Runs().back().err;
  const std::map<std::string, std::string> kept = FilesBelow(zip);

  const TRunRecord& refused = second.Run(Plan("/A: /M:1", TMoment::None, 0, Day(1)));
  EXPECT_EQ(refused.exitCode, 1) << refused.out;
  EXPECT_TRUE(Contains(refused.out, AnsiToUtf8("ALFA1.ZAL - CHYBA: nezabaleno, soubor zůstává v pracovní složce (ZIP "
                                               "složka drží části tabulky stejného jména z jiného zdroje")) &&
              Contains(refused.out, "(vx_e010 (server 127.0.0.1"))
      << refused.out;
  std::map<std::string, std::string> after = FilesBelow(zip);
  for (const auto& [file, bytes] : kept) EXPECT_EQ(after[file], bytes) << file;
  for (const auto& [file, bytes] : after)
    EXPECT_TRUE(kept.count(file) || file.rfind(Day(1) + "_beta", 0) == 0) << file;
  EXPECT_TRUE(after.count(Day(1) + "_beta1.zip"));
  EXPECT_EQ(first.RestoredChecksum("alfa"), first.Runs()[0].snapshot.at("alfa"));

  first.Change();
  EXPECT_EQ(first.Run(Plan("/A: /M:1", TMoment::None, 0, Day(2))).exitCode, 0) << first.Runs().back().out;
  ExpectNoViolations(first);
  EXPECT_EQ(first.RestoredChecksum("alfa"), SourceChecksum("vx_e010.alfa"));
}

// One-database and all-databases runs of one day in one ZIP folder: the
// second never replaces the first's archives or protocol. An all-databases
// run after a one-database backup is refused by name; a one-database run
// after the all-databases backup puts its database's backup into a folder
// of its own, unless that is the all-databases backup's folder of the same
// database, when it is refused by name. A refused run exits 1.
TEST(DaySequences, OneDatabaseAndAllDatabasesRunsOfADayInOneZipFolderKeepEachOthersBackup) {
  TBackupCase one("vx_e006", {{"", "alfa", 2}}, false);
  TBackupCase all("vx_e007", {{"a", "beta", 3}, {"b", "gama", 2}}, false);
  all.ShareZipFolder(one.ZipFolder());
  const std::string refused = AnsiToUtf8("CHYBA: složka už drží zálohu jiného zdroje");

  // The one-database backup first.
  const fs::path first = one.ZipFolder() / Day(20);
  ASSERT_EQ(one.Run(Plan("/A:", TMoment::None, 0, Day(20))).exitCode, 0) << one.Runs().back().err;
  const std::map<std::string, std::string> kept = FilesBelow(first);
  const TRunRecord& allAfter = all.Run(Plan("/B:* /A:", TMoment::None, 0, Day(20)));
  EXPECT_EQ(allAfter.exitCode, 1) << allAfter.out;
  EXPECT_TRUE(Contains(allAfter.err, refused) && Contains(allAfter.err, "vx_e006 (server ")) << allAfter.err;
  EXPECT_EQ(FilesBelow(first), kept);

  // The all-databases backup first.
  const fs::path second = one.ZipFolder() / Day(21);
  ASSERT_EQ(all.Run(Plan("/B:* /A:", TMoment::None, 0, Day(21))).exitCode, 0) << all.Runs().back().err;
  const std::map<std::string, std::string> allKept = FilesBelow(second);
  // The one-database program of a database that backup holds.
  const TRunRecord& sameDatabase = all.Run(Plan("/A:", TMoment::None, 0, Day(21)));
  EXPECT_EQ(sameDatabase.exitCode, 1) << sameDatabase.out;
  EXPECT_TRUE(Contains(sameDatabase.err, refused) && Contains(sameDatabase.err, AnsiToUtf8("všechny databáze, /B:*")))
      << sameDatabase.err;
  EXPECT_EQ(FilesBelow(second), allKept);
  // The one-database program of another database.
  const TRunRecord& otherDatabase = one.Run(Plan("/A:", TMoment::None, 0, Day(21)));
  EXPECT_EQ(otherDatabase.exitCode, 0) << otherDatabase.err;
  std::map<std::string, std::string> both = FilesBelow(second);
  for (const auto& [file, bytes] : allKept) EXPECT_EQ(both[file], bytes) << file;
  EXPECT_TRUE(both.count("vx_e006/alfa.zip") && both.count("vx_e006/_protokol.zip"));
  EXPECT_EQ(both.size(), allKept.size() + 2);
}

}  // namespace
