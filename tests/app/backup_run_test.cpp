// The backup run end to end against the throwaway MariaDB server: a sample
// database with Czech names and data, the real mysqldump (or a recording
// stand-in) beside the program, our zipper, and the archives checked with
// unzip and restored with the mariadb client.
#include "app/run/backup_run.h"
#include "app/run/run_texts.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "app/engine/backup_texts.h"
#include "app/engine/sql_names.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/files.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"
#include "tests/app/recording_view.h"
#include "tests/fixtures/mariadb/server.h"
#include "tests/support/day_guard.h"
#include "tests/support/file_reader.h"
#include "tests/support/shell_runner.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr const char* kDatabase = "kalmir_run";

// The window with its two folders chosen.
class FolderView : public RecordingView {
public:
  AnsiString work, zip;
  AnsiString WorkFolder() const override { return work; }
  AnsiString ZipFolder() const override { return zip; }
};

// The shell and the file reader for names in Windows-1250.
std::string Shell(const AnsiString& command, int* status = nullptr) {
  ShellResult result = RunShell(AnsiToUtf8(command));
  if (status) *status = result.status;
  return result.output;
}

AnsiString ReadFile(const AnsiString& name) { return FileBytes(AnsiToUtf8(name)); }

void WriteFile(const AnsiString& name, const AnsiString& text, mode_t mode = 0644) {
  std::ofstream(AnsiToUtf8(name), std::ios::binary) << text;
  chmod(AnsiToUtf8(name).c_str(), mode);
}

std::vector<AnsiString> Lines(const AnsiString& text, const char* end = "\r\n") {
  std::vector<AnsiString> lines;
  for (size_t start = 0, stop; start < text.size(); start = stop + std::strlen(end)) {
    stop = text.find(end, start);
    if (stop == AnsiString::npos) stop = text.size();
    lines.push_back(text.substr(start, stop - start));
  }
  return lines;
}

bool EndsWith(const AnsiString& text, const AnsiString& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

AnsiString Today() { return FormatDateTime("yyyymmdd", Now()); }

// The Czech sample: a large table, an empty one, one without "id", one the
// exclusion mask leaves out, and a small one.
const char* const kSample =
    "drop database if exists kalmir_run; create database kalmir_run character set utf8mb4; use kalmir_run;"
    "create table zákazníci (id int primary key, jméno varchar(60), město varchar(30));"
    "insert into zákazníci select seq, concat('Příliš žluťoučký kůň ', seq), 'Čáslav' from seq_1_to_1000;"
    "create table prázdná (id int primary key);"
    "create table bez_id (kód int, název varchar(20)); insert into bez_id values (1,'Řeřicha'),(2,'Šťovík');"
    "create table tmp_dočasná (id int); insert into tmp_dočasná values (1);"
    "create table objednávky (id int primary key, položka varchar(30));"
    "insert into objednávky values (1,'Žehlička'),(2,'Ďábelská omáčka');";

class BackupRunTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    SetVirtualClock(true);  // the zipper's one-second pacing costs no time
    MariaDbServer::Get().Client(AnsiToUtf8(kSample));
  }
  static void TearDownTestSuite() { SetVirtualClock(false); }

  void SetUp() override {
    WaitOutMidnight();
    for (const AnsiString& dir : {BinDir(), view.work = root_ + "/práce", view.zip = root_ + "/zip"})
      ForceDirectories(dir);
    symlink("/usr/bin/mysqldump", AnsiToUtf8(BinDir() + "mysqldump").c_str());
    const MariaDbServer& server = MariaDbServer::Get();
    WriteFile(BinDir() + "vorbex05.ini",
              Format("[LogOn]\r\nIP=127.0.0.1\r\nUser=%s\r\nPassword=%s\r\nSqlport=%d\r\nDatabase=%s\r\n"
                     "[TForm1]\r\nVsechny=True\r\n",
                     {server.user, server.password, server.port, kDatabase}));
    setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
    view.mask = kDefaultExclusionMask;
  }
  void TearDown() override {
    run_.reset();
    engine_.reset();
  }

  AnsiString BinDir() const { return root_ + "/bin/"; }
  AnsiString DateFolder() const { return view.zip + "/" + Today(); }

  // Start-up and the window's show, then the run's ticks: all tables the
  // mask lets through, or just the named ones.
  TBackupRun& Start(TParamList params, std::vector<AnsiString> ticked = {}) {
    view.messages.clear();
    view.protocol.clear();
    run_.reset();
    engine_ = std::make_unique<TBackupEngine>(view, ProgramFilesOf(BinDir() + "vorbex05"), std::move(params));
    view.engine = engine_.get();
    engine_->FormCreate();
    EXPECT_TRUE(view.messages.empty()) << view.messages[0].text;
    engine_->FormShow();  // "Vsechny" ticks every table; the run then asks the exclusion mask
    if (!ticked.empty()) {
      engine_->dntabulky1Click();
      for (auto& table : view.tables)
        for (const AnsiString& name : ticked) table.second = table.second || table.first == name;
    }
    run_ = std::make_unique<TBackupRun>(*engine_, view);
    return *run_;
  }
  TBackupRun& Run(TParamList params, std::vector<AnsiString> ticked = {}) {
    TBackupRun& run = Start(std::move(params), std::move(ticked));
    run.suiButton2Click();
    return run;
  }

  // A stand-in for mysqldump that records its arguments, one per line, and
  // leaves an empty result file.
  void RecordingDumpProgram() {
    DeleteFile(BinDir() + "mysqldump");
    WriteFile(BinDir() + "mysqldump",
              "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$(dirname \"$0\")/calls.txt\"\n"
              "echo -- >> \"$(dirname \"$0\")/calls.txt\"\n"
              "for a in \"$@\"; do case \"$a\" in --result-file=*) : > \"${a#--result-file=}\";; esac; done\n",
              0755);
  }

  static std::string Checksum(const AnsiString& database, const AnsiString& table) {
    const std::string out = MariaDbServer::Get().Client(AnsiToUtf8("checksum table " + SqlName(table)), AnsiToUtf8(database));
    return out.substr(out.find('\t') + 1);
  }

  // Each table's checksum, in the tables' order, from one client call: a
  // client per table was most of a many-table test's time on a busy machine.
  static std::vector<std::string> Checksums(const AnsiString& database, const std::vector<AnsiString>& tables) {
    AnsiString sql;
    for (const AnsiString& table : tables)
      sql += (sql.empty() ? "checksum table " : ", ") + SqlName(database) + "." + SqlName(table);
    std::vector<std::string> sums;
    std::istringstream lines(MariaDbServer::Get().Client(AnsiToUtf8(sql)));
    for (std::string line; std::getline(lines, line);) sums.push_back(line.substr(line.rfind('\t') + 1));
    return sums;
  }

  // A fresh database (utf8mb4) holding the named tables, each with an "id"
  // key and rows 1..rows[i] (two when no count is given).
  static void MakeDatabase(const AnsiString& database, const std::vector<AnsiString>& tables,
                           const std::vector<int>& rows = {}) {
    AnsiString sql = "set names utf8mb4; drop database if exists " + SqlName(database) + "; create database " +
                     SqlName(database) + " character set utf8mb4; use " + SqlName(database) + ";";
    for (std::size_t i = 0; i < tables.size(); ++i)
      sql += "create table " + SqlName(tables[i]) + " (id int primary key, v varchar(40));insert into " +
             SqlName(tables[i]) + " select seq, concat('" + IntToStr(static_cast<int>(i)) +
             "-', seq) from seq_1_to_" + IntToStr(i < rows.size() ? rows[i] : 2) + ";";
    MariaDbServer::Get().Client(AnsiToUtf8(sql));
  }

  // unzip reads wildcards in an archive's name, so each archive is looked at
  // under a plain name.
  AnsiString Plain(const AnsiString& zip, std::size_t n = 0) const {
    const AnsiString plain = root_ + "/one" + IntToStr(static_cast<int>(n)) + ".zip";
    std::filesystem::copy_file(AnsiToUtf8(zip), AnsiToUtf8(plain), std::filesystem::copy_options::overwrite_existing);
    return plain;
  }
  // Restores one archive's dump into a database through the mariadb client.
  void Restore(const AnsiString& zip, const AnsiString& database) const {
    int status = -1;
    Shell("unzip -p '" + Plain(zip) + "' | mariadb --no-defaults -uroot --socket='" + MariaDbServer::Get().socket +
              "' '" + database + "'",
          &status);
    EXPECT_EQ(status, 0) << zip;
  }
  // Each archive's member count, and the dumps of all but the protocol's
  // restored into a database, by one shell and one client for the lot.
  std::vector<std::size_t> MembersAndRestore(const std::vector<AnsiString>& zips, const AnsiString& database) const {
    AnsiString count, dumps;
    for (std::size_t i = 0; i < zips.size(); ++i) {
      const AnsiString plain = Plain(zips[i], i);
      count += "unzip -Z1 '" + plain + "' | wc -l; ";
      if (ExtractFileName(zips[i]) != "_protokol.zip") dumps += "unzip -p '" + plain + "'; ";
    }
    std::vector<std::size_t> members;
    std::istringstream lines(Shell(count));
    for (std::string line; std::getline(lines, line);) members.push_back(std::stoul(line));
    int status = -1;
    Shell("{ " + dumps + "} | mariadb --no-defaults -uroot --socket='" + MariaDbServer::Get().socket + "' '" +
              database + "'",
          &status);
    EXPECT_EQ(status, 0);
    return members;
  }

  static std::vector<AnsiString> Zips(const AnsiString& folder, const AnsiString& filter = "*.zip") {
    std::vector<AnsiString> zips = FindEntries(folder, filter);
    std::sort(zips.begin(), zips.end());
    return zips;
  }

  static bool HasLine(const std::vector<AnsiString>& lines, const AnsiString& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const AnsiString& line) { return line.find(part) != AnsiString::npos; });
  }

  FolderView view;
  TempFolder temp_;
  AnsiString root_ = temp_.name();
  std::unique_ptr<TBackupEngine> engine_;
  std::unique_ptr<TBackupRun> run_;
};

TEST_F(BackupRunTest, CommandsOfPagedAndUnpagedDumpsAsTheChildGetsThem) {
  RecordingDumpProgram();
  const MariaDbServer& server = MariaDbServer::Get();
  const AnsiString port = IntToStr(server.port);
  Run({"/M:500", "/Q:", "/Z:NE"}, {"zákazníci", "prázdná"});

  // Ids 1 to 1000 by 500 give three parts cut at ids 500 and 1000, the last
  // one empty; the empty table has one part, the whole table.
  std::vector<AnsiString> expected;
  auto call = [&](const AnsiString& table, int part, const AnsiString& where) {
    for (const AnsiString& arg :
         {AnsiString("--compress"), AnsiString("--quick"), AnsiString("--max-allowed-packet=64M"),
          AnsiString("--extended-insert"), AnsiString("--max-allowed-packet=1G"), AnsiString("--comments"),
          AnsiString("--set-charset"), AnsiString("--quote-names"), AnsiString("--add-drop-table"), AnsiString("--no-create-info"),
          "--where=" + where, AnsiString("--host=127.0.0.1"), AnsiString("--user=vx"), AnsiString("--password=vxpass"),
          "--port=" + port, "--result-file=" + view.work + "/" + table + IntToStr(part) + ".zal", AnsiString("--"),
          AnsiString(kDatabase), table})
      if ((part > 1 || arg != "--no-create-info") && (!where.empty() || arg != "--where="))
        expected.push_back(AnsiToUtf8(arg));
    expected.push_back("--");
  };
  call("prázdná", 1, "");  // the server lists the tables by name
  call("zákazníci", 1, "id IS NULL OR id <= 500");
  call("zákazníci", 2, "id > 500 AND id <= 1000");
  call("zákazníci", 3, "id > 1000");
  EXPECT_EQ(Lines(ReadFile(BinDir() + "calls.txt"), "\n"), expected);

  EXPECT_EQ(ReadFile(BinDir() + "backup1.txt"),
            "--compress --quick --max-allowed-packet=64M --extended-insert --where=\"id IS NULL OR id <= 500\""
            " --host=127.0.0.1 --user=vx --password=vxpass --port=" +
                port + " --result-file=\"" + view.work + "/zákazníci1.zal\" kalmir_run zákazníci\r\n");
  EXPECT_NE(ReadFile(BinDir() + "backup3.txt").find("--where=\"id > 1000\""), AnsiString::npos);
  struct stat info {};
  ASSERT_EQ(stat(AnsiToUtf8(BinDir() + "backup1.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);  // it holds the password

  const auto& p = view.protocol;
  ASSERT_EQ(p.size(), 16u);  // the head line naming the database, the program's, a blank, then the tables
  EXPECT_TRUE(EndsWith(p[0], " ***** databáze kalmir_run (server 127.0.0.1:" + port + ") *****")) << p[0];
  EXPECT_NE(p[1].find(" program s nastavením "), AnsiString::npos) << p[1];
  EXPECT_EQ(p[2], "");
  EXPECT_TRUE(EndsWith(p[7], " ZáKAZNíCI")) << p[7];  // a to z alone are upper-cased
  EXPECT_EQ(p[8], "Zálohování...");
  EXPECT_TRUE(EndsWith(p[9], " ZáKAZNíCI1 - hotovo - 500 vět (id IS NULL OR id <= 500)")) << p[9];
  EXPECT_EQ(p[10], " ");
  EXPECT_TRUE(EndsWith(p[13], " ZáKAZNíCI3 - hotovo - 0 vět (id > 1000)")) << p[13];

  // Unpaged: one command file, the whole table.
  Run({}, {"objednávky"});
  EXPECT_EQ(ReadFile(BinDir() + "backup1.txt"),
            "--compress --host=127.0.0.1 --user=vx --password=vxpass --port=" + port + " --result-file=\"" + view.work +
                "/objednávky.zal\" kalmir_run objednávky\r\n");
}

TEST_F(BackupRunTest, RealRunArchivesEveryTickedTableRestorably) {
  TBackupRun& run = Run({});
  EXPECT_EQ(run.FailureCount(), 0);
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(view.messages[0].text, "Záloha databáze vytvořena!");

  // The protocol, in Windows-1250 with CR LF, archived like the dumps.
  const AnsiString protocolText = Shell("unzip -p '" + DateFolder() + "/_protokol.zip'");
  const std::vector<AnsiString> protocol = Lines(protocolText);
  ASSERT_EQ(protocol.size(), 20u);  // the head and program lines and a blank, four tables of four lines, the closing blank
  const AnsiString stamp = DateToStr(Now()) + " ";
  EXPECT_TRUE(EndsWith(protocol[0], " ***** databáze kalmir_run (server 127.0.0.1:" +
                                        IntToStr(MariaDbServer::Get().port) + ") *****"))
      << protocol[0];
  EXPECT_EQ(protocol[15].substr(0, stamp.size()), stamp);
  EXPECT_TRUE(EndsWith(protocol[15], " ZáKAZNíCI")) << protocol[15];
  EXPECT_EQ(protocol[16], "Zálohování...");
  EXPECT_TRUE(EndsWith(protocol[17], " ZáKAZNíCI - hotovo - 1000 vět")) << protocol[17];
  EXPECT_EQ(protocol[18], " ");
  EXPECT_NE(protocolText.find(" PRáZDNá - hotovo - 0 vět"), AnsiString::npos);
  EXPECT_EQ(protocolText.find("TMP_DOčASNá"), AnsiString::npos);  // the mask leaves it out

  MariaDbServer::Get().Client("drop database if exists kalmir_run_back; create database kalmir_run_back");
  for (const char* table : {"zákazníci", "prázdná", "bez_id", "objednávky"}) {
    const AnsiString zip = DateFolder() + "/" + table + ".zip";
    int status = -1;
    Shell("unzip -tq '" + zip + "'", &status);
    EXPECT_EQ(status, 0) << table;
    Shell("unzip -p '" + zip + "' | mariadb --no-defaults -uroot --socket='" + MariaDbServer::Get().socket +
          "' kalmir_run_back");
    EXPECT_EQ(Checksum("kalmir_run_back", table), Checksum(kDatabase, table)) << table;
  }
  EXPECT_FALSE(FileExists(DateFolder() + "/tmp_dočasná.zip"));
  EXPECT_TRUE(FindEntries(view.work, "*.zal").empty());
  MariaDbServer::Get().Client("drop database kalmir_run_back");
}

// A table without "id" goes whole into its part 1, named once, with no
// failing dump per part.
TEST_F(BackupRunTest, PagedRunDumpsTheTableWithoutIdWholeAndArchivesEveryTable) {
  TBackupRun& run = Run({"/M:500"});
  EXPECT_EQ(run.FailureCount(), 0);
  EXPECT_TRUE(HasLine(view.protocol, " BEZ_ID - nemá celočíselný sloupec id, zálohována celá v jedné části"));
  EXPECT_TRUE(HasLine(view.protocol, " BEZ_ID1 - hotovo - 2 vět"));
  EXPECT_FALSE(HasLine(view.protocol, "BEZ_ID2"));

  for (const char* part : {"zákazníci1", "zákazníci2", "zákazníci3", "prázdná1", "objednávky1", "bez_id1"}) {
    int status = -1;
    Shell("unzip -tq '" + view.zip + "/" + Today() + "_" + part + ".zip'", &status);
    EXPECT_EQ(status, 0) << part;
  }
  // This layout has no archive for the protocol: it stays in the work folder.
  EXPECT_EQ(FindEntries(view.work, "*.zal"), std::vector<AnsiString>{view.work + "/_protokol.zal"});
}

// A dump whose text tells no rows (this stand-in's) has them counted by the
// server after it, on a new session. A table gone by then keeps its
// archived dump; its line says the count failed, and the run does not count
// it as a failure.
TEST_F(BackupRunTest, ACountThatFailsMarksTheLineAndKeepsTheArchive) {
  MariaDbServer::Get().Client("drop table if exists kalmir_run.mizi; create table kalmir_run.mizi (id int primary key)");
  DeleteFile(BinDir() + "mysqldump");
  WriteFile(BinDir() + "mysqldump",
            "#!/bin/sh\nmariadb --no-defaults -uroot --socket='" + MariaDbServer::Get().socket +
                "' -e 'drop table kalmir_run.mizi'\nfor a in \"$@\"; do case \"$a\" in --result-file=*) "
                "echo '-- dump' > \"${a#--result-file=}\";; esac; done\nsleep 0.3\n",
            0755);
  TBackupRun& run = Run({}, {"mizi"});
  EXPECT_EQ(run.FailureCount(), 0);
  EXPECT_TRUE(HasLine(view.protocol, " MIZI - hotovo - ERROR"));
  EXPECT_TRUE(FileExists(DateFolder() + "/mizi.zip"));
}

// The count is the dump's own: the stand-in writes three rows (one of them
// a string that looks like two) and adds a fourth to the table before it
// ends, so a count taken by the server at any moment after the dump began
// would differ. A view's dump holds no rows: the server counts the view's.
TEST_F(BackupRunTest, TheRowCountIsTheDumpsOwnAndAViewsTheServers) {
  MariaDbServer::Get().Client(AnsiToUtf8(
      "drop table if exists kalmir_run.zije; create table kalmir_run.zije (id int primary key, s varchar(9));"
      "insert into kalmir_run.zije values (1,'a'), (2,'),('), (3,'c');"
      "create or replace view kalmir_run.pohled as select * from kalmir_run.objednávky"));
  const AnsiString realDump = BinDir() + "mysqldump.real";
  ASSERT_EQ(rename(AnsiToUtf8(BinDir() + "mysqldump").c_str(), AnsiToUtf8(realDump).c_str()), 0);
  WriteFile(BinDir() + "mysqldump",
            "#!/bin/sh\n'" + realDump + "' \"$@\" || exit 1\nfor table; do :; done\n"
            "[ \"$table\" != zije ] || mariadb --no-defaults -uroot --socket='" +
                MariaDbServer::Get().socket + "' -e \"insert into kalmir_run.zije values (4,'d')\"\n",
            0755);
  EXPECT_EQ(Run({}, {"zije", "pohled"}).FailureCount(), 0);
  EXPECT_TRUE(HasLine(view.protocol, " ZIJE - hotovo - 3 vět"));
  EXPECT_TRUE(HasLine(view.protocol, " POHLED - hotovo - 2 vět"));
  MariaDbServer::Get().Client("drop view kalmir_run.pohled");
}

// The protocol's count of each table equals the server's, whatever its rows
// hold, also of rows split over several INSERT statements; and the archives
// restore to the very tables.
TEST_F(BackupRunTest, EveryTablesCountIsTheServersWhateverItsRowsHold) {
  const AnsiString db = "kalmir_rows";
  MariaDbServer::Get().Client(AnsiToUtf8(
      "drop database if exists " + db + "; create database " + db + " character set utf8mb4; use " + db + ";"
      "create table podivna (id int primary key, s varchar(60), b blob);"
      "insert into podivna values (1, 'x),(y', 0x00272829), (2, 'it''s \\\\ \\\"q\\\";', ''), (3, '', NULL),"
      " (4, NULL, unhex(concat('00', repeat('5C27', 3), 'FF28293B'))), (5, '-- (', 0x2F2A2829);"
      "insert into podivna select 6 + seq, 'b', char(seq % 256) from seq_0_to_255;"
      "create table jedna (id int primary key); insert into jedna values (7);"
      "create table prazdna (id int primary key);"
      "create table mnoho (id int primary key, s varchar(120));"
      "insert into mnoho select seq, concat(repeat('),(', 20), seq) from seq_1_to_40000;"));
  WriteFile(BinDir() + "vorbex05.ini",
            Format("[LogOn]\r\nIP=127.0.0.1\r\nUser=%s\r\nPassword=%s\r\nSqlport=%d\r\nDatabase=%s\r\n",
                   {MariaDbServer::Get().user, MariaDbServer::Get().password, MariaDbServer::Get().port, db}));
  const std::vector<AnsiString> tables{"jedna", "mnoho", "podivna", "prazdna"};
  EXPECT_EQ(Run({}, tables).FailureCount(), 0);
  for (const AnsiString& table : tables) {
    const std::string count = MariaDbServer::Get().Client("select count(*) from " + table, db);
    EXPECT_TRUE(HasLine(view.protocol, " " + UpperCase(table) + " - hotovo - " + count.substr(0, count.find('\n')) +
                                           " vět"))
        << table;
  }
  const AnsiString mnoho = Plain(DateFolder() + "/mnoho.zip");
  EXPECT_GT(std::stoi(Shell("unzip -p '" + mnoho + "' | grep -c '^INSERT INTO'")), 1);
  std::vector<AnsiString> zips;
  for (const AnsiString& table : tables) zips.push_back(DateFolder() + "/" + table + ".zip");
  MariaDbServer::Get().Client("drop database if exists kalmir_rows_back; create database kalmir_rows_back");
  MembersAndRestore(zips, "kalmir_rows_back");
  EXPECT_EQ(Checksums("kalmir_rows_back", tables), Checksums(db, tables));
  MariaDbServer::Get().Client("drop database kalmir_rows_back; drop database " + db);
}

// The run writes each archive byte once: what this process writes (the
// dump program's writes counted in once it is reaped) is the dump, the
// archives and a few small files, not the member a second time; so does a
// second run of the day, whose archives replace the first run's members.
TEST_F(BackupRunTest, EachArchiveByteIsWrittenOnce) {
  MariaDbServer::Get().Client(
      "use kalmir_run; drop table if exists velka; create table velka (id int primary key, v varchar(40));"
      "insert into velka select seq, concat('velka-', seq * 7919 % 100003) from seq_1_to_400000");
  auto written = [] {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::int64_t value = 0;
    while (io >> key >> value)
      if (key == "wchar:") return value;
    return std::int64_t{-1};
  };
  for (const char* run : {"first run of the day", "second run, the archives there"}) {
    SCOPED_TRACE(run);
    const std::int64_t before = written();
    EXPECT_EQ(Run({}, {"velka"}).FailureCount(), 0);
    const std::int64_t own = written() - before;
    std::int64_t archived = 0;
    for (const AnsiString& zip : Zips(DateFolder())) archived += FileSize(zip);
    const std::int64_t dumped = std::stoll(Shell("unzip -p '" + Plain(DateFolder() + "/velka.zip") + "' | wc -c"));
    ASSERT_GT(archived, 1 << 20);
    EXPECT_LT(own - dumped, archived * 102 / 100 + (64 << 10)) << "dump " << dumped << ", archives " << archived;
    int status = -1;
    Shell("unzip -tq '" + Plain(DateFolder() + "/velka.zip") + "'", &status);
    EXPECT_EQ(status, 0);
  }
}

TEST_F(BackupRunTest, WithoutZippingTheDumpsStay) {
  Run({"/Z:NE"}, {"objednávky"});
  EXPECT_TRUE(FileExists(view.work + "/objednávky.zal"));
  EXPECT_TRUE(FileExists(view.work + "/_protokol.zal"));
  EXPECT_FALSE(DirectoryExists(DateFolder()));
}

// Each new item name waits a second so a person can read it, also a small
// one that reports no progress (the protocol); without a display nobody can,
// and the run does not wait.
TEST_F(BackupRunTest, ItemNamePauseOnlyWhenSomeoneCanSeeIt) {
  for (bool seen : {true, false}) {
    SCOPED_TRACE(seen ? "display" : "headless");
    view.labelsSeen = seen;
    const uint64_t start = GetTickCount64();
    EXPECT_EQ(Run({}, {"objednávky"}).FailureCount(), 0);
    const uint64_t waited = GetTickCount64() - start;
    EXPECT_EQ(Zips(DateFolder()).size(), 2u);
    if (seen) EXPECT_GE(waited, 2000u);
    else EXPECT_LT(waited, 1000u);
  }
}

// Kept backups are dated folders that hold a table's archive, today's among
// them: after a run /P:3 leaves the newest three and what is newer than the
// oldest of them. A day without one (a failed run's protocol alone) does not
// count, and a run that archives nothing removes nothing while fewer than
// three backups are kept.
TEST_F(BackupRunTest, PruningKeepsTheNewestBackupsAndIgnoresFailedDays) {
  for (const char* name : {"20200105", "20200101", "20200103", "20200102", "20200104", "archiv", "0000000x"})
    ForceDirectories(view.zip + "/" + name);
  // Old backups: archives of whole dumps (a name alone is no backup).
  for (const char* name : {"20200101", "20200102", "20200103", "20200104"})
    Shell("cd '" + view.zip + "/" + name + "' && echo '-- Dump completed on 2000-01-01  0:00:00' >stara.zal && python3 -m zipfile -c stara.zip stara.zal && rm stara.zal");
  WriteFile(view.zip + "/20200105/_protokol.zip", "x");  // a failed day
  Run({"/P:3"}, {"objednávky"});
  for (const char* name : {"20200101", "20200102"}) {
    EXPECT_FALSE(DirectoryExists(view.zip + "/" + name)) << name;
    EXPECT_TRUE(DirectoryExists(root_ + "/data/Trash/files/" + name)) << name;
  }
  for (const char* name : {"20200103", "20200104", "20200105", "archiv", "0000000x"})
    EXPECT_TRUE(DirectoryExists(view.zip + "/" + name)) << name;
  EXPECT_TRUE(HasLine(view.protocol, UpperCase(view.zip) + "/20200101 - výmaz souborů"));
  EXPECT_NE(Shell("unzip -p '" + DateFolder() + "/_protokol.zip'").find("/20200102 - výmaz souborů"),
            std::string::npos);

  // Nothing ticked: no backup today, so the three kept are the old ones.
  Run({"/P:3"}, {"nic takového"});
  for (const char* name : {"20200103", "20200104", "20200105"})
    EXPECT_TRUE(DirectoryExists(view.zip + "/" + name)) << name;
  ASSERT_EQ(view.messages.size(), 1u);  // a run that backed up nothing says so
  EXPECT_EQ(view.messages[0].text, "Záloha databáze skončila s chybami, viz CHYBA v protokolu!");
  EXPECT_TRUE(HasLine(view.protocol, "CHYBA: nebyla zálohována žádná tabulka"));
}

TEST_F(BackupRunTest, SecondRunOnTheSameDayReplacesTheArchivedDump) {
  const MariaDbServer& server = MariaDbServer::Get();
  Run({}, {"objednávky"});
  server.Client(AnsiToUtf8("insert into objednávky values (3,'Druhý běh')"), kDatabase);
  Run({}, {"objednávky"});
  server.Client(AnsiToUtf8("delete from objednávky where id = 3"), kDatabase);
  const AnsiString zip = DateFolder() + "/objednávky.zip";
  EXPECT_NE(Utf8ToAnsi(Shell("unzip -p '" + zip + "'")).find("Druhý běh"), AnsiString::npos);
  EXPECT_EQ(Lines(Shell("unzip -Z1 '" + zip + "'"), "\n").size(), 1u);  // the member was replaced, not added
}

// One failure, one line, saying what became of the file: an old dump the
// trash refuses is overwritten by today's dump of its table or stays; a
// protocol that cannot be saved is named once. The archive's name leaves
// the status line once the run is done.
TEST_F(BackupRunTest, EachFailureIsNamedOnceWithWhatBecameOfTheFile) {
  ForceDirectories(root_ + "/data");
  WriteFile(root_ + "/data/Trash", "no folder: the trash takes nothing");
  WriteFile(view.work + "/objednávky.zal", "old");
  WriteFile(view.work + "/zbytek.zal", "old");
  WriteFile(view.work + "/_protokol.zal", "old");
  Run({}, {"objednávky"});
  EXPECT_TRUE(HasLine(view.protocol, "OBJEDNáVKY.ZAL - CHYBA: starý soubor nelze přesunout do koše, přepsán novou"));
  EXPECT_TRUE(HasLine(view.protocol, "ZBYTEK.ZAL - CHYBA: starý soubor nelze přesunout do koše, zůstává"));
  // The old protocol gives way to this run's, which is packed.
  EXPECT_TRUE(HasLine(view.protocol, "_PROTOKOL.ZAL - CHYBA: starý soubor nelze přesunout do koše, přepsán novou"));
  EXPECT_NE(Shell("unzip -p '" + DateFolder() + "/_protokol.zip'").find("OBJEDNáVKY - hotovo"), std::string::npos);
  EXPECT_TRUE(FileExists(DateFolder() + "/objednávky.zip"));
  EXPECT_TRUE(FileExists(view.work + "/zbytek.zal"));
  EXPECT_FALSE(view.labelsShown[TFormLabel::Label6]);

  view.work = root_ + "/chybí";
  Run({}, {"objednávky"});
  EXPECT_EQ(std::count_if(view.protocol.begin(), view.protocol.end(),
                          [](const AnsiString& line) { return line.find("protokol nelze uložit") != AnsiString::npos; }),
            1);
}

TEST_F(BackupRunTest, MissingFoldersStopTheRunBeforeAnything) {
  view.work.clear();
  for (bool allDatabases : {false, true}) {
    TBackupRun& run = Start(allDatabases ? TParamList{"/B:*", "/A:"} : TParamList{});
    allDatabases ? run.vsechno() : run.suiButton2Click();
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].text, "Vyberte složky pro zálohování!");
    EXPECT_EQ(view.messages[0].icon, TMessageIcon::Stop);
    EXPECT_TRUE(view.protocol.empty());
    EXPECT_TRUE(FindEntries(view.zip, "*").empty());
    EXPECT_EQ(view.terminated, allDatabases);  // the one-shot backup has nothing left to wait for
  }
}

// A program's runs after a failed one: the last run went well, but the
// program's end still tells that one failed since it started.
TEST_F(BackupRunTest, AFailedRunIsStillToldAfterAGoodOne) {
  TBackupRun& run = Start({"/A:20:00:00"}, {"objednávky"});
  DeleteFile(BinDir() + "mysqldump");
  WriteFile(BinDir() + "mysqldump", "#!/bin/sh\nexit 2\n", 0755);
  run.suiButton2Click();
  EXPECT_EQ(run.FailureCount(), 1);
  DeleteFile(BinDir() + "mysqldump");
  symlink("/usr/bin/mysqldump", AnsiToUtf8(BinDir() + "mysqldump").c_str());
  run.suiButton2Click();
  EXPECT_EQ(run.FailureCount(), 0);
  EXPECT_TRUE(run.FailedSinceStart());
}

// "/B:*" with a time gives a schedule with no table: each of its runs says
// the switch backs up every database only in a one-shot run.
TEST_F(BackupRunTest, AllDatabasesWithATimeSayTheyBackUpOnlyOnce) {
  Run({"/B:*", "/A:20:00:00"});
  EXPECT_TRUE(HasLine(view.protocol, " CHYBA: nebyla zálohována žádná tabulka (/B:* zálohuje všechny databáze jen "
                                     "jednorázově, s /A: bez času)"));
  EXPECT_EQ(run_->FailureCount(), 1);
}

// A dump held up by another session's LOCK TABLES ... WRITE for longer than
// its idle limit (15 s here, time enough for a dump on a busy machine to
// reach the lock; 300 s in the program) meets no frozen server: the server
// says the dump's own session waits for the lock, so the dump goes on, named
// once, and is archived once the lock goes. The lock is held until the wait
// is named.
TEST_F(BackupRunTest, ADumpWaitingForATableLockGoesOnAndIsArchived) {
  Shell("mariadb --no-defaults -uroot --socket='" + MariaDbServer::Get().socket +
        "' -e 'lock tables kalmir_run.objednávky write; select sleep(600); unlock tables' >/dev/null 2>&1 &");
  const std::string holder = "select id from information_schema.processlist where info = 'select sleep(600)'";
  for (int i = 0; i < 600 && MariaDbServer::Get().Client(holder).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::string holderId = MariaDbServer::Get().Client(holder);
  ASSERT_FALSE(holderId.empty()) << "the lock was not taken";
  auto release = [&] { MariaDbServer::Get().Client("kill query " + holderId); };
  view.onProtocolLine = [&](const AnsiString& line) {
    if (line.find(kDumpWaitsInfix) != AnsiString::npos) release();
  };
  TBackupRun& run = Start({}, {"objednávky"});
  engine_->State().DumpIdleLimitMs = 15000;
  run.suiButton2Click();
  view.onProtocolLine = nullptr;
  release();  // whatever the run did, the shared server is left unlocked
  std::string protocol;
  for (const AnsiString& line : view.protocol) protocol += AnsiToUtf8(line) + "\n";
  EXPECT_EQ(run.FailureCount(), 0) << protocol;
  EXPECT_TRUE(HasLine(view.protocol, " OBJEDNáVKY - mysqldump čeká na zámek tabulky (server: Waiting for table"))
      << protocol;
  EXPECT_FALSE(HasLine(view.protocol, "CHYBA"));
  MariaDbServer::Get().Client("drop database if exists kalmir_run_back; create database kalmir_run_back");
  Restore(DateFolder() + "/objednávky.zip", "kalmir_run_back");
  EXPECT_EQ(Checksum("kalmir_run_back", "objednávky"), Checksum(kDatabase, "objednávky"));
  MariaDbServer::Get().Client("drop database kalmir_run_back");
}

TEST_F(BackupRunTest, BatchTransferRunsTheOperatorsCommands) {
  const AnsiString log = BinDir() + "batch.log";
  for (const char* batch : {"bck_uloz.bat", "bck_smaz.bat"})
    WriteFile(BinDir() + batch,
              "printf '%s|' \"$(basename \"$0\")\" \"$@\" >> \"$(dirname \"$0\")/batch.log\"; echo >> \"$(dirname "
              "\"$0\")/batch.log\"\n");
  auto date = [](int back) { return FormatDateTime("yyyymmdd", Date() - back); };
  auto quoted = [](const AnsiString& s) { return "\"" + s + "\""; };

  Run({"/BAT"}, {"nic takového"});
  EXPECT_EQ(ReadFile(log), "bck_uloz.bat|" + view.zip + "|" + Today() + "|" + BinDir() + "bck_ftp.txt|\n");

  DeleteFile(log);
  Run({"/BAT", "/P:2"}, {"nic takového"});
  AnsiString commands = quoted(BinDir() + "bck_uloz.bat") + " " + quoted(view.zip) + " " + quoted(Today()) + " " +
                        quoted(BinDir() + "bck_ftp.txt") + "\r\n";
  AnsiString calls = "bck_uloz.bat|" + view.zip + "|" + Today() + "|" + BinDir() + "bck_ftp.txt|\n";
  for (int back = 3; back <= 12; ++back) {
    commands +=
        quoted(BinDir() + "bck_smaz.bat") + " " + quoted(date(back)) + " " + quoted(BinDir() + "smaz_ftp.txt") + "\r\n";
    calls += "bck_smaz.bat|" + date(back) + "|" + BinDir() + "smaz_ftp.txt|\n";
  }
  EXPECT_EQ(ReadFile(BinDir() + "povel.txt"), commands);
  EXPECT_EQ(Utf8ToAnsi(ReadFile(log)), calls);

  // A batch that fails with any code, or is missing (the shell then fails),
  // is named and makes the run a failure (besides the table that none was
  // ticked); so does the delete batch.
  for (const int code : {1, 3, 255}) {
    WriteFile(BinDir() + "bck_uloz.bat", "exit " + IntToStr(code) + "\n");
    EXPECT_EQ(Run({"/BAT"}, {"nic takového"}).FailureCount(), 2) << code;
    EXPECT_TRUE(HasLine(view.protocol, " BCK_ULOZ.BAT - CHYBA: dávka skončila s kódem " + IntToStr(code))) << code;
  }
  WriteFile(BinDir() + "bck_uloz.bat", "exit 0\n");
  WriteFile(BinDir() + "bck_smaz.bat", "exit 1\n");
  EXPECT_EQ(Run({"/BAT", "/P:2"}, {"nic takového"}).FailureCount(), 11);
  EXPECT_TRUE(HasLine(view.protocol, " BCK_SMAZ.BAT - CHYBA: dávka skončila s kódem 1"));
  DeleteFile(BinDir() + "bck_uloz.bat");
  EXPECT_EQ(Run({"/BAT"}, {"nic takového"}).FailureCount(), 2);
  EXPECT_TRUE(HasLine(view.protocol, " BCK_ULOZ.BAT - CHYBA: dávka skončila s kódem "));
}

TEST_F(BackupRunTest, AllDatabasesGetAFolderEachExceptSkippedOnes) {
  const MariaDbServer& server = MariaDbServer::Get();
  server.Client(
      AnsiToUtf8("drop database if exists vx_all_a; create database vx_all_a character set utf8mb4;"
                 "create table vx_all_a.účty (id int, název varchar(20));"
                 "insert into vx_all_a.účty values (1, 'Úvěr');"
                 "drop database if exists vx_all_b; create database vx_all_b;"
                 "create table vx_all_b.t (id int);"
                 "create database if not exists test; create table if not exists test.t (id int);"));
  // Its one table, "да" in UTF-8, has no Windows-1250 name, so nothing of it is dumped.
  server.Client("drop database if exists vx_all_c; create database vx_all_c;"
                "create table vx_all_c.`\xD0\xB4\xD0\xB0` (id int)");
  struct Drop {
    ~Drop() {
      MariaDbServer::Get().Client("drop database if exists vx_all_a; drop database if exists vx_all_b;"
                                  "drop database if exists vx_all_c; drop database if exists test");
    }
  } drop;
  // vx_all_b, and what other suites keep on the shared server, is backed up
  // today already: each protocol archive ends with the line that names no
  // failure. The databases skipped by name are left as they are.
  WriteFile(root_ + "/_protokol.zal", AnsiString("14.12.2026 08:00:00 hotovo\r\n14.12.2026 08:00:01 ") +
                                          kDatabaseWholeLine + "\r\n");
  const std::set<AnsiString> runHere = {"vx_all_a", "vx_all_c", "mysql", "test", "information_schema"};
  for (const AnsiString& other : Lines(Utf8ToAnsi(server.Client("show databases")), "\n")) {
    if (runHere.count(other)) continue;
    ForceDirectories(DateFolder() + "/" + other);
    Shell("cd '" + root_ + "' && python3 -m zipfile -c '" + DateFolder() + "/" + other + "/_protokol.zip' _protokol.zal");
  }
  TBackupRun& run = Start({"/B:*", "/A:"});
  run.vsechno();
  EXPECT_TRUE(view.terminated);
  int status = -1;
  Shell("unzip -tq '" + DateFolder() + "/vx_all_a/účty.zip'", &status);
  EXPECT_EQ(status, 0);
  const AnsiString protocol = Shell("unzip -p '" + DateFolder() + "/vx_all_a/_protokol.zip'");
  EXPECT_NE(protocol.find(" ***** VX_ALL_A *****\r\n\r\n"), AnsiString::npos);
  EXPECT_NE(protocol.find(" účTY - hotovo - 1 vět\r\n"), AnsiString::npos);
  EXPECT_EQ(FindEntries(DateFolder() + "/vx_all_b", "*").size(), 1u);
  for (const char* skipped : {"mysql", "test", "information_schema"})
    EXPECT_FALSE(DirectoryExists(DateFolder() + "/" + skipped)) << skipped;
  // A database without a dump gets no folder, and its failure is in the run's archived protocol.
  EXPECT_FALSE(DirectoryExists(DateFolder() + "/vx_all_c"));
  const AnsiString runProtocol = Shell("unzip -p '" + DateFolder() + "/_protokol.zip'");
  EXPECT_NE(runProtocol.find(" ***** VX_ALL_C *****\r\n"), AnsiString::npos) << AnsiToUtf8(runProtocol);
  EXPECT_NE(runProtocol.find(" ?? - CHYBA: tabulka nenalezena"), AnsiString::npos) << AnsiToUtf8(runProtocol);
}

// Names that are keywords, numbers, Windows-1250 letters, wildcards, quotes,
// path and option look-alikes, case twins and the protocol's own name.
const std::vector<AnsiString> kAwkwardTables = {
    "order", "select", "1e5", "tašky", "ceník_žádostí", "µ",        "my table", "a;b",  "a*",   "a\\b",  "-x",
    "--no-data", "Tab", "tab",  "_protokol", "a`b",        "a\"b", "a'b",      "a.b",  "zákazníci", "plain",
};

TEST_F(BackupRunTest, AwkwardNamesAreEachArchivedOnceAndRestoreEqual) {
  const MariaDbServer& server = MariaDbServer::Get();
  // A name with "?" once cut the connection URL short.
  int round = 0;
  for (const AnsiString database : {"my-db", "zálohy", "vx?db"}) {
    SCOPED_TRACE(AnsiToUtf8(database));
    MakeDatabase(database, kAwkwardTables);
    view.zip = root_ + "/zip" + IntToStr(++round);
    TBackupRun& run = Run({"/A:", "/B:" + database});
    EXPECT_EQ(run.FailureCount(), 0);
    EXPECT_TRUE(view.terminated);
    EXPECT_EQ(view.tables.size(), kAwkwardTables.size());
    EXPECT_TRUE(HasLine(view.protocol, " _PROTOKOL - uloženo jako _protokol~2.zal"));

    // One archive per table and the protocol's, each holding one dump.
    const std::vector<AnsiString> zips = Zips(DateFolder());
    EXPECT_EQ(zips.size(), kAwkwardTables.size() + 1);
    server.Client("drop database if exists vx_back; create database vx_back character set utf8mb4");
    const std::vector<std::size_t> members = MembersAndRestore(zips, "vx_back");
    ASSERT_EQ(members.size(), zips.size());
    for (std::size_t i = 0; i < zips.size(); ++i) EXPECT_EQ(members[i], 1u) << zips[i];
    const std::vector<std::string> restored = Checksums("vx_back", kAwkwardTables);
    const std::vector<std::string> source = Checksums(database, kAwkwardTables);
    ASSERT_EQ(restored.size(), kAwkwardTables.size()) << ::testing::PrintToString(restored);
    ASSERT_EQ(source.size(), kAwkwardTables.size()) << ::testing::PrintToString(source);
    for (std::size_t i = 0; i < kAwkwardTables.size(); ++i)
      EXPECT_EQ(restored[i], source[i]) << AnsiToUtf8(kAwkwardTables[i]);
    server.Client(AnsiToUtf8("drop database vx_back; drop database " + SqlName(database)));
  }
}

TEST_F(BackupRunTest, ATableWithoutAWindows1250NameIsNamedAsAFailure) {
  MakeDatabase("vx_cyr", {"dobrá"});
  // "данные" in UTF-8: Windows-1250 has no letter of it.
  MariaDbServer::Get().Client("create table vx_cyr.`\xD0\xB4\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5` (id int)");
  TBackupRun& run = Run({"/B:vx_cyr"});
  EXPECT_EQ(run.FailureCount(), 1);
  EXPECT_TRUE(HasLine(view.protocol, "?????? - CHYBA: tabulka nenalezena"));
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(view.messages[0].icon, TMessageIcon::Stop);
  EXPECT_EQ(view.messages[0].text, "Záloha databáze skončila s chybami, viz CHYBA v protokolu!");
  EXPECT_EQ(Zips(DateFolder()), (std::vector<AnsiString>{DateFolder() + "/_protokol.zip", DateFolder() + "/dobrá.zip"}));
  MariaDbServer::Get().Client("drop database vx_cyr");
}

// Table a's part 11 and table a1's part 1 share a name; the later one gets a
// suffix, so no archive replaces another.
TEST_F(BackupRunTest, PagedPartsOfTwinNamesKeepArchivesOfTheirOwn) {
  const MariaDbServer& server = MariaDbServer::Get();
  MakeDatabase("vx_paged", {"a", "a1"}, {12, 2});
  TBackupRun& run = Run({"/M:1", "/B:vx_paged"});
  EXPECT_EQ(run.FailureCount(), 0);
  // 12 rows by 1 give 13 parts, 2 rows give 3.
  const std::vector<AnsiString> zips = Zips(view.zip, Today() + "_*.zip");
  EXPECT_EQ(zips.size(), 16u);
  for (const char* twin : {"a11~2", "a12~2", "a13~2"})
    EXPECT_TRUE(FileExists(view.zip + "/" + Today() + "_" + twin + ".zip")) << twin;
  EXPECT_TRUE(HasLine(view.protocol, " A11 - uloženo jako a11~2.zal"));

  // Only a table's first part makes it: the parts, loaded in order into an
  // empty database, give the tables back.
  server.Client("drop database if exists vx_back; create database vx_back");
  std::vector<AnsiString> order;
  for (int part = 1; part <= 13; ++part) order.push_back("a" + IntToStr(part));
  for (const char* part : {"a11~2", "a12~2", "a13~2"}) order.push_back(part);
  for (const AnsiString& part : order) Restore(view.zip + "/" + Today() + "_" + part + ".zip", "vx_back");
  for (const char* table : {"a", "a1"}) EXPECT_EQ(Checksum("vx_back", table), Checksum("vx_paged", table)) << table;
  server.Client("drop database vx_back; drop database vx_paged");
}

// The server closes the start-up connection while the program waits for the
// backup time; the run checks it and connects again.
TEST_F(BackupRunTest, ScheduledRunReconnectsAfterTheServerClosedTheConnection) {
  const MariaDbServer& server = MariaDbServer::Get();
  MakeDatabase("vx_sched", {"t"});
  const TDateTime start = Date() + EncodeTime(10, 0, 0, 0);
  TDateTime now = start;
  server.Client("set global wait_timeout = 2; set global interactive_timeout = 2");
  TBackupRun& run = Start({"/A:10:00:05", "/B:vx_sched"});
  server.Client("set global wait_timeout = default; set global interactive_timeout = default");
  engine_->SetClock([&] { return now; });
  // The server closes the idle connection by its own clock: the run is to meet it closed.
  const std::string open = "select count(*) from information_schema.processlist where user = '" + server.user + "'";
  for (int i = 0; i < 600 && server.Client(open) != "0\n"; ++i) usleep(50'000);
  ASSERT_EQ(server.Client(open), "0\n");
  engine_->Timer1Timer();
  view.onBackup = [&] { run.suiButton2Click(); };
  engine_->Timer2Timer();  // 10:00:00: not yet
  EXPECT_TRUE(view.protocol.empty());
  now = start + EncodeTime(0, 0, 5, 0);
  engine_->Timer2Timer();
  EXPECT_EQ(run.FailureCount(), 0);
  EXPECT_TRUE(FileExists(DateFolder() + "/t.zip"));
  EXPECT_TRUE(HasLine(view.protocol, " T - hotovo - 2 vět"));
  server.Client("drop database vx_sched");
}

}  // namespace
