// The backup program as a user runs it, with its windows on the headless
// backend, against the throwaway MariaDB server with the real mysqldump
// beside it: each mode and switch with its exit code, archives and a restore;
// start-up refusals; the ini file as the window's storage writes it (also in
// UTF-8); folders that cannot take the archives (a read-only date folder, a
// full disk: mounted in a private mount namespace of a small tmpfs); a
// one-shot run that cannot start; and SIGTERM mid-dump.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <thread>

#include "tests/app/program_fixture.h"

namespace {

const std::string kDumps[] = {"_protokol.zal", Utf8("zboží.zal")};

TEST_F(ProgramTest, UTF8IniNamesTheFoldersAndAReadOnlyDateFolderKeepsArchivesAndDumps) {
  work_ = root_ / Utf8("práce");
  zip_ = root_ / Utf8("zálohy");
  fs::create_directories(work_);
  WriteIni(Folders());  // UTF-8: the folder names hold Czech letters
  ASSERT_EQ(Run(""), 0) << err_;
  const fs::path dated = DateFolder(zip_);
  ASSERT_EQ(Names(dated), (std::vector<std::string>{"_protokol.zip", Utf8("zboží.zip")}));
  const std::string archive = FileBytes(dated / Utf8("zboží.zip"));

  // A second run the same day cannot replace the archives.
  EXPECT_EQ(RunMounted("", "mount --bind '" + dated.string() + "' '" + dated.string() + "'\nmount -o remount,bind,ro '" +
                               dated.string() + "'"),
            1)
      << err_;
  // The zipper's reason ends the one protocol line, its line break joined.
  const size_t failed = err_.find(Utf8("ZBOží.ZAL - CHYBA: nezabaleno"));
  ASSERT_NE(failed, std::string::npos) << err_;
  const std::string line = err_.substr(failed, err_.find('\n', failed) - failed);
  EXPECT_TRUE(line.ends_with(")")) << line;
  EXPECT_FALSE(Contains(line, "\r")) << line;
  EXPECT_EQ(FileBytes(dated / Utf8("zboží.zip")), archive);
  EXPECT_EQ(Names(dated).size(), 2u);
  EXPECT_EQ(EmptyFiles(zip_), 0);
  EXPECT_EQ(Names(work_), std::vector<std::string>(std::begin(kDumps), std::end(kDumps)));

  // The next run moves what was left to the trash before it dumps anew.
  EXPECT_EQ(Run(""), 0) << err_;
  EXPECT_EQ(Names(Trash()), std::vector<std::string>(std::begin(kDumps), std::end(kDumps)));
  EXPECT_TRUE(Names(work_).empty());
}

TEST_F(ProgramTest, AFullZipFolderLeavesNoEmptyArchiveAndKeepsTheDumps) {
  WriteIni(Folders());
  fs::create_directories(zip_);
  const std::string zip = "'" + zip_.string() + "'";
  EXPECT_EQ(RunMounted("", "mount -t tmpfs -o size=64k tmpfs " + zip + "\ndd if=/dev/zero of=" + zip +
                               "/fill bs=4096 2>/dev/null || true",
                       "find " + zip + " -type f -size 0 | wc -l >'" + (root_ / "empty").string() + "'"),
            1)
      << err_;
  EXPECT_FALSE(Contains(err_, "Aborted")) << err_;
  EXPECT_EQ(FileBytes(root_ / "empty"), "0\n");
  EXPECT_TRUE(Contains(err_, Utf8("ZBOží.ZAL - CHYBA: nezabaleno"))) << err_;
  EXPECT_TRUE(Contains(err_, "No space left on device")) << err_;  // the cause, not a bare write error
  EXPECT_TRUE(Contains(err_, Utf8("Záloha databáze skončila s chybami"))) << err_;
  EXPECT_EQ(Names(work_), std::vector<std::string>(std::begin(kDumps), std::end(kDumps)));

  EXPECT_EQ(Run(""), 0) << err_;
  EXPECT_EQ(Names(Trash()), std::vector<std::string>(std::begin(kDumps), std::end(kDumps)));
  EXPECT_EQ(Names(DateFolder(zip_)), (std::vector<std::string>{"_protokol.zip", Utf8("zboží.zip")}));
}

// A folder that holds an archive's name: the finished archive cannot take
// it, and the run says so with the cause, keeps the dump and leaves the folder.
TEST_F(ProgramTest, AnArchiveWhoseNameAFolderHoldsFailsByNameAndKeepsItsDump) {
  WriteIni(Folders());
  const fs::path taken = DateFolder(zip_) / Utf8("zboží.zip");
  fs::create_directories(taken / "own");
  EXPECT_EQ(Run(""), 1) << err_;
  EXPECT_TRUE(Contains(err_, Utf8("ZBOží.ZAL - CHYBA: nezabaleno"))) << err_;
  EXPECT_TRUE(Contains(err_, "Is a directory")) << err_;
  EXPECT_TRUE(fs::is_directory(taken / "own"));
  EXPECT_EQ(Names(work_), std::vector<std::string>{Utf8("zboží.zal")});
}

TEST_F(ProgramTest, AOneShotRunWithoutFoldersEndsAtOnce) {
  WriteIni("");  // no [TForm1]
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Run("/A:"), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
  EXPECT_TRUE(Contains(err_, Utf8("Vyberte složky pro zálohování!"))) << err_;
}

// Ticks of tables whose names the plain ini syntax cannot hold, in a UTF-8
// ini file that holds characters Windows-1250 lacks, kept 600 behind a link:
// the one-shot run backs up exactly the ticked tables, and the window's save
// at its end keeps the file, its rights, its link and every tick.
TEST_F(ProgramTest, AOneShotRunBacksUpExactlyTheTickedTablesOfAnAwkwardIni) {
  MariaDbServer::Get().Client(
      "drop database if exists vx_ini; create database vx_ini character set utf8mb4;"
      "create table vx_ini.`[x]` (i int); create table vx_ini.`a=b` (i int); create table vx_ini.`;c` (i int);"
      "create table vx_ini.plain (i int); create table vx_ini.`\"q\"` (i int); insert into vx_ini.`[x]` values (7)");
  const std::string untouched = "[Pozn\xC3\xA1mka \xCE\xA9]\r\n\xE2\x86\x92=\xE6\x97\xA5\r\n";
  fs::create_directories(root_ / "etc");
  WriteIni(Folders() + untouched, "etc/vorbex05.ini", "vx_ini");
  fs::permissions(root_ / "etc/vorbex05.ini", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(root_ / "etc/vorbex05.ini", root_ / "bin/vorbex05.ini");
  const std::pair<const char*, bool> ticks[] = {
      {"[x]", true}, {"a=b", false}, {";c", true}, {"plain", false}, {"\"q\"", true}};
  TIniFile ini(Utf8ToAnsi((root_ / "bin/vorbex05.ini").string()));
  for (const auto& [table, ticked] : ticks) ini.WriteString("Checked", table, ticked ? "True" : "False");
  ini.WriteString("TForm1", "Vsechny", "False");

  ASSERT_EQ(Run("/A:"), 0) << err_;
  EXPECT_EQ(Names(DateFolder(zip_)), (std::vector<std::string>{"\"q\".zip", ";c.zip", "[x].zip", "_protokol.zip"}));
  EXPECT_TRUE(fs::is_symlink(root_ / "bin/vorbex05.ini"));
  EXPECT_EQ(fs::status(root_ / "etc/vorbex05.ini").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  const std::string after = FileBytes(root_ / "etc/vorbex05.ini");
  EXPECT_TRUE(Contains(after, untouched)) << after;
  for (const auto& [table, ticked] : ticks) EXPECT_EQ(ini.ReadString("Checked", table, ""), ticked ? "True" : "False");
}

// A stand-in for mysqldump that never ends by itself: the real one is too
// quick to be caught mid-dump.
TEST_F(ProgramTest, SigtermDuringADumpStopsTheChildAndSavesTheProtocol) {
  WriteIni(Folders());
  const fs::path dump = root_ / "bin/mysqldump";
  fs::remove(dump);
  WriteFile(dump, "#!/bin/sh\necho $$ >\"$(dirname \"$0\")/dump.pid\"\nexec sleep 60\n");
  fs::permissions(dump, fs::perms::owner_all);
  const fs::path pidFile = root_ / "bin/dump.pid";
  const int rc = Shell(Program("") + " &\np=$!\nfor i in $(seq 600); do [ -s '" + pidFile.string() +
                       "' ] && break; sleep 0.1; done\nkill -TERM $p\nwait $p");
  EXPECT_EQ(rc, 1) << err_;
  const pid_t child = std::atoi(FileBytes(pidFile).c_str());
  ASSERT_GT(child, 0);
  EXPECT_EQ(kill(child, 0), -1);  // stopped and reaped
  EXPECT_EQ(errno, ESRCH);
  const std::string protocol = FileBytes(work_ / "_protokol.zal");
  // The protocol file is Windows-1250, like the literals here.
  EXPECT_TRUE(Contains(protocol, "ZBOží - CHYBA: mysqldump skončil s kódem 143")) << protocol;
  EXPECT_TRUE(Contains(protocol, "CHYBA: záloha přerušena")) << protocol;
  EXPECT_TRUE(Names(work_) == std::vector<std::string>{"_protokol.zal"});
}

// A stop during the second of three dumps: the protocol names each table it
// left without an archive, the one dumped before (its dump stays), the one
// stopped and the one never started.
TEST_F(ProgramTest, SigtermDuringTheDumpsNamesEachTableLeftUnarchived) {
  MariaDbServer::Get().Client(
      "drop database if exists vx_prog_stop; create database vx_prog_stop;"
      "create table vx_prog_stop.a (id int); create table vx_prog_stop.b (id int); create table vx_prog_stop.c (id int)");
  struct Drop {
    ~Drop() { MariaDbServer::Get().Client("drop database vx_prog_stop"); }
  } drop;
  WriteIni(Folders(), "bin/vorbex05.ini", "vx_prog_stop");
  const fs::path dump = root_ / "bin/mysqldump";
  fs::remove(dump);
  WriteFile(dump, "#!/bin/sh\nfor a; do t=$a; done\n[ \"$t\" = b ] || exec /usr/bin/mysqldump \"$@\"\n"
                  "echo $$ >\"$(dirname \"$0\")/dump.pid\"\nexec sleep 60\n");
  fs::permissions(dump, fs::perms::owner_all);
  const fs::path pidFile = root_ / "bin/dump.pid";
  EXPECT_EQ(Shell(Program("") + " &\np=$!\nfor i in $(seq 600); do [ -s '" + pidFile.string() +
                  "' ] && break; sleep 0.1; done\nkill -TERM $p\nwait $p"),
            1)
      << err_;
  const std::string protocol = FileBytes(work_ / "_protokol.zal");
  EXPECT_TRUE(Contains(protocol, "A.ZAL - CHYBA: nezabaleno, soubor zůstává v pracovní složce (záloha přerušena)"))
      << protocol;
  EXPECT_TRUE(Contains(protocol, "B - CHYBA: mysqldump skončil s kódem 143")) << protocol;
  EXPECT_TRUE(Contains(protocol, "C - CHYBA: nezálohováno, záloha přerušena")) << protocol;
  EXPECT_EQ(Names(work_), (std::vector<std::string>{"_protokol.zal", "a.zal"}));
}

// A stop during the upload command ends it and starts none of the deletion
// commands; the transfer cut short is named in the archived protocol and the
// exit code is 1.
TEST_F(ProgramTest, SigtermDuringTheTransferStartsNoFurtherCommand) {
  WriteIni(Folders());
  WriteFile(root_ / "bin/bck_uloz.bat", "touch \"$(dirname \"$0\")/started\"\nexec sleep 60\n");
  const fs::path started = root_ / "bin/started";
  const int rc = Shell(Program("/A: /BAT /P:2") + " &\np=$!\nfor i in $(seq 1200); do [ -e '" + started.string() +
                       "' ] && break; sleep 0.05; done\nkill -TERM $p\nwait $p");
  EXPECT_EQ(rc, 1) << err_;
  const std::string commands = FileBytes(root_ / "bin/povel.txt");
  EXPECT_TRUE(Contains(commands, "bck_uloz.bat")) << commands;
  EXPECT_FALSE(Contains(commands, "bck_smaz.bat")) << commands;
  // The archived protocol, packed before the transfer, gets the stop and the cut command.
  const std::string protocol = RunShell("unzip -p '" + (DateFolder(zip_) / "_protokol.zip").string() + "'").output;
  EXPECT_TRUE(Contains(protocol, "BCK_ULOZ.BAT - CHYBA: dávka skončila s kódem 143")) << protocol;
  EXPECT_TRUE(Contains(protocol, "CHYBA: záloha přerušena")) << protocol;
}

// An upload batch that ends with code 1 (as a failed copy does) makes a run
// whose tables were all archived end with exit code 1, the batch named in
// the archived protocol.
TEST_F(ProgramTest, AnUploadBatchEndingWithCode1FailsTheRun) {
  WriteIni(Folders());
  WriteFile(root_ / "bin/bck_uloz.bat", "exit 1\n");
  EXPECT_EQ(Run("/A: /BAT"), 1) << out_;
  EXPECT_TRUE(Contains(err_, Utf8("BCK_ULOZ.BAT - CHYBA: dávka skončila s kódem 1\n"))) << err_;
  const std::string protocol = RunShell("unzip -p '" + (DateFolder(zip_) / "_protokol.zip").string() + "'").output;
  EXPECT_TRUE(Contains(protocol, "BCK_ULOZ.BAT - CHYBA: dávka skončila s kódem 1\r\n")) << protocol;
  EXPECT_TRUE(Contains(protocol, " - hotovo - 3 ")) << protocol;
}

// The program started as this test's own child, with no display and the
// trash in the test's folder: nothing else reaps it, so while waitpid with
// WNOHANG finds nothing it is still running. Its stop signals start caught
// by default, whatever this test's own dispositions are.
pid_t StartChild(const std::string& command, const fs::path& data) {
  std::vector<std::string> variables;
  for (char** v = environ; *v; ++v)
    if (!std::string_view(*v).starts_with("DISPLAY=") && !std::string_view(*v).starts_with("XDG_DATA_HOME="))
      variables.push_back(*v);
  variables.push_back("XDG_DATA_HOME=" + data.string());
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string line = "exec " + command;
  char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), line.data(), nullptr};
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&signals, number);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int error = posix_spawn(&pid, "/bin/sh", nullptr, &attributes, argv, envp.data());
  posix_spawnattr_destroy(&attributes);
  EXPECT_EQ(error, 0) << std::strerror(error);
  return error == 0 ? pid : 0;
}

// The child's wait status once it ended, or nothing if `limit` passed first
// or `until` came true while it still ran.
std::optional<int> EndOf(pid_t pid, std::chrono::seconds limit, const std::function<bool()>& until = nullptr) {
  const auto last = std::chrono::steady_clock::now() + limit;
  for (int status = 0;; std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
    const bool reached = until && until();
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    if (reached || std::chrono::steady_clock::now() > last) return std::nullopt;
  }
}

// The daily schedule backs up once at its time, not before, then waits in
// the tray; SIGTERM, SIGINT or SIGHUP ends it as the tray's menu does, and
// as no run was under way and the one before went well, with exit code 0.
// The program says nothing of a signal while it waits, so it must still be
// running (unreaped) when the signal is sent, and end after it.
TEST_F(ProgramTest, ASignalEndsTheWaitingScheduleAfterAGoodRunWithCode0) {
  WriteIni(Folders());
  const fs::path packed = DateFolder(zip_) / "_protokol.zip";
  // Packing the protocol and then dropping the archived dumps end the run.
  auto backedUp = [&] {
    const std::vector<std::string> left = Names(work_);
    return fs::exists(packed) && std::all_of(left.begin(), left.end(), [](const std::string& name) {
             return name == "_protokol.zal" || !name.ends_with(".zal");
           });
  };
  const std::string header = " ***** ";  // each run's first protocol line: "dd.mm.yyyy hh:nn:ss *****"
  for (const auto& [name, number] : {std::pair<const char*, int>{"TERM", SIGTERM}, {"INT", SIGINT}, {"HUP", SIGHUP}}) {
    SCOPED_TRACE(name);
    fs::remove(packed);
    // A time still to come, well after the tray delay, so a run that does
    // not wait for it shows by its time.
    const TDateTime at = Now() + 9.0 / 86400;
    const std::string time = FormatDateTime("hh:nn:ss", at).c_str();
    // The protocol writes the hour without its leading zero (" 0:44:27"
    // after the date's space): the same width, so the texts compare as times.
    std::string shown = FormatDateTime("h:nn:ss", at).c_str();
    shown.insert(0, 8 - shown.size(), ' ');
    const pid_t pid = StartChild(Program("/A:" + time), root_ / "data");
    ASSERT_GT(pid, 0);
    std::optional<int> end = EndOf(pid, std::chrono::seconds(90), backedUp);
    const bool waiting = !end && backedUp();
    if (waiting) {
      kill(pid, number);
      end = EndOf(pid, std::chrono::seconds(60));
    }
    if (!end) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    out_ = FileBytes(root_ / "out");
    err_ = FileBytes(root_ / "err");
    ASSERT_TRUE(waiting) << (end ? "ended by itself, status " + std::to_string(*end) : "no backup") << "\n" << err_;
    ASSERT_TRUE(end) << "the signal did not end it";
    EXPECT_TRUE(WIFEXITED(*end) && WEXITSTATUS(*end) == 0) << "status " << *end << "\n" << err_;
    const std::size_t first = out_.find(header);
    ASSERT_TRUE(first != std::string::npos && first >= 8) << out_;
    EXPECT_GE(out_.substr(first - 8, 8), shown) << out_;
    EXPECT_EQ(out_.find(header, first + 1), std::string::npos) << out_;  // one run a day
    EXPECT_EQ(Names(DateFolder(zip_)), (std::vector<std::string>{"_protokol.zip", Utf8("zboží.zip")}));
  }
}

}  // namespace

namespace {

class ProgramRunsTest;

// One run of the program per case: what is prepared beside it, its switches,
// and what it must leave. Archive paths are relative to the ZIP folder with
// "D" for today's date; each must pass `unzip -t` and restore to the rows named.
struct RunCase {
  const char* name;
  const char* arguments;
  std::function<void(ProgramRunsTest&)> prepare;
  int exitCode;
  std::string complaint;  // on stderr
  std::vector<std::pair<std::string, int>> archives;  // archive, rows its dump restores
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class ProgramRunsTest : public ProgramTest, public ::testing::WithParamInterface<RunCase> {
public:
  using ProgramTest::root_;
  using ProgramTest::work_;
  using ProgramTest::zip_;
  using ProgramTest::WriteIni;
  using ProgramTest::Folders;
  using ProgramTest::Checksum;
  using ProgramTest::LeaveOnly;

  // A dump program that complains and fails.
  void FailingDump() {
    const fs::path dump = root_ / "bin/mysqldump";
    fs::remove(dump);
    WriteFile(dump, "#!/bin/sh\necho 'mysqldump: Got error: 1044: Access denied' >&2\nexit 2\n");
    fs::permissions(dump, fs::perms::owner_all);
  }

protected:
  std::string Expand(const std::string& archive) const {
    std::string path = archive;
    const std::string today = Utf8(FormatDateTime("yyyymmdd", Now()).c_str());
    for (std::size_t at; (at = path.find('D')) != std::string::npos;) path.replace(at, 1, today);
    return (zip_ / path).string();
  }
};

// The rows of every data archive, restored one by one and gathered in one
// table, must equal the table backed up; a protocol archive must hold the
// complaint line.
TEST_P(ProgramRunsTest, LeavesItsArchivesAndExitCode) {
  const RunCase& c = GetParam();
  WriteIni(Folders());
  if (c.prepare) c.prepare(*this);
  EXPECT_EQ(Run(c.arguments), c.exitCode) << err_;
  const std::string programErr = err_;
  EXPECT_TRUE(Contains(programErr, c.complaint)) << programErr;
  // Success is said only of a run that backed something up.
  if (c.exitCode != 0) {
    EXPECT_FALSE(Contains(programErr, Utf8("Záloha databáze vytvořena!"))) << programErr;
  }
  const MariaDbServer& server = MariaDbServer::Get();
  server.Client(Utf8("drop database if exists vx_prog_all; create database vx_prog_all character set utf8mb4;"
                     "create table vx_prog_all.zboží like vx_prog.zboží"));
  bool restored = false;
  for (const auto& [archive, rows] : c.archives) {
    const std::string path = Expand(archive);
    ASSERT_TRUE(fs::exists(path)) << path << "\n" << programErr;
    EXPECT_EQ(Shell("unzip -tq '" + path + "' >/dev/null"), 0) << path;
    if (rows < 0) {
      const ShellResult protocol = RunShell("unzip -p '" + path + "'");
      EXPECT_TRUE(Contains(protocol.output, Utf8ToAnsi(c.complaint))) << path;
      continue;
    }
    EXPECT_EQ(Restore(path), rows) << path;
    server.Client(Utf8("insert into vx_prog_all.zboží select * from vx_prog_back.zboží"));
    restored = true;
  }
  if (restored) {
    EXPECT_EQ(Checksum("vx_prog_all"), Checksum("vx_prog"));
  }
}

const RunCase kRunCases[] = {
    {"OneShot", "/A:", nullptr, 0, "", {{Utf8("D/zboží.zip"), 3}, {"D/_protokol.zip", -1}}},
    {"Interactive", "", nullptr, 0, Utf8("Záloha databáze vytvořena!"), {{Utf8("D/zboží.zip"), 3}}},
    // The dated-names layout puts its archives into the ZIP folder as it is.
    {"AllDatabases", "/B:* /A:", [](ProgramRunsTest& t) { t.LeaveOnly({"vx_prog"}); }, 0, "",
     {{Utf8("D/vx_prog/zboží.zip"), 3}}},
    {"NoDumpProgram", "", [](ProgramRunsTest& t) { fs::remove(t.root_ / "bin/mysqldump"); }, 1,
     Utf8("Není soubor mysqldump.exe! Dohraj podle typu SQL!"), {}},
    {"WrongPassword", "/A:",
     [](ProgramRunsTest& t) {
       const MariaDbServer& server = MariaDbServer::Get();
       WriteFile(t.root_ / "bin/vorbex05.ini", "[LogOn]\r\nIP=127.0.0.1\r\nUser=" + server.user +
                                                  "\r\nPassword=nesprávné\r\nSqlport=" + std::to_string(server.port) +
                                                  "\r\nDatabase=vx_prog\r\n" + t.Folders());
     },
     1, Utf8("Chyba připojení k serveru SQL! Program ukončen!"), {}},
    // An error start-up cannot handle is reported under the program's name.
    {"BadRowsSwitch", "/M:abc", nullptr, 1, "vorbex05: 'abc' is not a valid integer value", {}},
    {"BadRowsSwitchOneShot", "/A: /M:abc", nullptr, 1, Utf8("CHYBA: nebyla zálohována žádná tabulka"), {}},
    // The ticks name tables the database no longer has: no backup, and it says so.
    {"NoTickMatchesATable", "/A:",
     [](ProgramRunsTest& t) {
       t.WriteIni(t.Folders() + "Vsechny=False\r\n[Checked]\r\nzbozi_stare=True\r\n");
     },
     1, Utf8("CHYBA: nebyla zálohována žádná tabulka"), {}},
    {"FailingDump", "", [](ProgramRunsTest& t) { t.FailingDump(); }, 1,
     Utf8("ZBOží - CHYBA: mysqldump skončil s kódem 2"), {{"D/_protokol.zip", -1}}},
    // Unattended, the failed run still ends the program.
    {"OneShotFailingDump", "/A:", [](ProgramRunsTest& t) { t.FailingDump(); }, 1,
     Utf8("ZBOží - CHYBA: mysqldump skončil s kódem 2"), {{"D/_protokol.zip", -1}}},
};

INSTANTIATE_TEST_SUITE_P(Modes, ProgramRunsTest, ::testing::ValuesIn(kRunCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramTest, NoZipThenPruningAndTheBatchTransfer) {
  WriteIni(Folders());
  for (const char* old : {"20000101", "20000102", "20000103"}) OldBackup(zip_ / old);
  ASSERT_EQ(Run("/Z:NE"), 0) << err_;
  EXPECT_EQ(Names(work_), std::vector<std::string>(std::begin(kDumps), std::end(kDumps)));
  EXPECT_EQ(Names(zip_).size(), 3u);
  EXPECT_EQ(Restore(work_ / Utf8("zboží.zal")), 3);
  EXPECT_EQ(Checksum("vx_prog_back"), Checksum("vx_prog"));

  WriteFile(root_ / "bin/bck_uloz.bat", "echo \"$@\" >\"$(dirname \"$0\")/uloz.txt\"\n");
  WriteFile(root_ / "bin/bck_smaz.bat", "echo \"$@\" >>\"$(dirname \"$0\")/smaz.txt\"\n");
  ASSERT_EQ(Run("/P:2 /BAT"), 0) << err_;
  // One old dated folder stays beside today's; the older ones and the dumps
  // left by the first run went to the trash.
  const std::string today = Utf8(FormatDateTime("yyyymmdd", Now()).c_str());
  EXPECT_EQ(Names(zip_), (std::vector<std::string>{"20000103", today}));
  const std::vector<std::string> trash = Names(Trash());
  for (const char* gone : {"20000101", "20000102", "_protokol.zal"})
    EXPECT_NE(std::find(trash.begin(), trash.end(), gone), trash.end()) << gone;
  EXPECT_EQ(RunShell("unzip -tq '" + (DateFolder(zip_) / Utf8("zboží.zip")).string() + "'").status, 0);
  EXPECT_EQ(Restore(DateFolder(zip_) / Utf8("zboží.zip")), 3);
  EXPECT_EQ(Checksum("vx_prog_back"), Checksum("vx_prog"));
  // The upload batch got the ZIP folder, today's date and its script.
  EXPECT_TRUE(Contains(FileBytes(root_ / "bin/uloz.txt"), zip_.string() + " " + today)) << FileBytes(root_ / "bin/uloz.txt");
  EXPECT_TRUE(fs::exists(root_ / "bin/povel.txt"));
  // The deletion batch: one call a day for the ten days before the kept ones.
  const std::string deletions = FileBytes(root_ / "bin/smaz.txt");
  EXPECT_EQ(std::count(deletions.begin(), deletions.end(), '\n'), 10) << deletions;
}

// Two programs of two databases, each with a table of one name, share a ZIP
// folder: the first of the day backs up into the date folder, whose
// protocol names its database; the second into a folder of its database's
// name inside, leaving the first's archive and protocol byte for byte (also
// when the first's protocol came from an earlier version and names no
// database: then its dumps tell). Both restore as the README says, and each
// program's rerun of the day goes back to its own folder. A database folder
// there that holds a third source's backup is not replaced: that run is
// refused by name with exit code 1.
TEST_F(ProgramTest, TwoDatabasesSharingTheZipFolderKeepEachBackupApart) {
  MariaDbServer::Get().Client(
      Utf8("set names utf8mb4; drop database if exists vx_prog_two; create database vx_prog_two character set utf8mb4;"
           "create table vx_prog_two.zboží (id int primary key, název varchar(20));"
           "insert into vx_prog_two.zboží values (7, 'Hřebík')"));
  struct Drop {
    ~Drop() { MariaDbServer::Get().Client("drop database vx_prog_two"); }
  } drop;
  const fs::path dated = DateFolder(zip_);
  const fs::path second = dated / "vx_prog_two";
  for (const bool earlierProtocol : {false, true}) {
    SCOPED_TRACE(earlierProtocol ? "protocol without its database" : "protocol naming its database");
    fs::remove_all(zip_);
    WriteIni(Folders());
    ASSERT_EQ(Run(""), 0) << err_;
    if (earlierProtocol) WriteArchive(dated / "_protokol.zip", "_protokol.zal", "ZBOZI - hotovo - 3 vet");
    const std::string archive = FileBytes(dated / Utf8("zboží.zip")), protocol = FileBytes(dated / "_protokol.zip");

    WriteIni(Folders(), "bin/vorbex05.ini", "vx_prog_two");
    // What a killed run left half made in its database's folder goes first.
    fs::create_directories(second / ".vorbex05.tmp");
    WriteFile(second / ".vorbex05.tmp" / "VMS4kq2xz", "half");
    for (int run = 0; run < 2; ++run) {
      ASSERT_EQ(Run(""), 0) << err_;
      EXPECT_TRUE(Contains(out_, " - " + Utf8("drží zálohu vx_prog (server 127.0.0.1"))) << out_;
      EXPECT_EQ(FileBytes(dated / Utf8("zboží.zip")), archive);
      EXPECT_EQ(FileBytes(dated / "_protokol.zip"), protocol);
      EXPECT_EQ(Names(dated), (std::vector<std::string>{"_protokol.zip", "vx_prog_two", Utf8("zboží.zip")}));
      EXPECT_EQ(Names(second), (std::vector<std::string>{"_protokol.zip", Utf8("zboží.zip")}));
      EXPECT_FALSE(fs::exists(second / ".vorbex05.tmp"));
      EXPECT_EQ(Restore(second / Utf8("zboží.zip")), 1);
    }
    EXPECT_TRUE(Contains(RunShell("unzip -p '" + (second / "_protokol.zip").string() + "'").output,
                         "***** databáze vx_prog_two (server 127.0.0.1:"));

    WriteIni(Folders());
    EXPECT_EQ(Run(""), 0) << err_;
    EXPECT_EQ(Restore(dated / Utf8("zboží.zip")), 3);
    EXPECT_EQ(Names(dated).size(), 3u);
  }

  const std::string held = FileBytes(second / Utf8("zboží.zip"));
  // The protocol of that backup, in the program's own encoding.
  WriteFile(root_ / "_protokol.zal", "1.1.2030 10:00:00 ***** databáze vx_prog_two (server 10.9.9.9:3306) *****\r\n");
  ASSERT_EQ(RunShell("python3 -c 'import sys, zipfile\nzipfile.ZipFile(sys.argv[1], \"w\").write(sys.argv[2], "
                     "\"_protokol.zal\")' '" + (second / "_protokol.zip").string() + "' '" +
                     (root_ / "_protokol.zal").string() + "'")
                .status,
            0);
  WriteIni(Folders(), "bin/vorbex05.ini", "vx_prog_two");
  EXPECT_EQ(Run(""), 1) << err_;
  EXPECT_TRUE(Contains(err_, "/VX_PROG_TWO - CHYBA: ")) << err_;
  EXPECT_TRUE(Contains(err_, "(vx_prog_two (server 10.9.9.9:3306))")) << err_;
  EXPECT_EQ(FileBytes(second / Utf8("zboží.zip")), held);
}

// Two programs of one database, with other tables ticked, share the ZIP
// folder: the first's dump of one table fails, the second's run goes well.
// The second's protocol archive keeps the first's record, its failure in
// it; a rerun of either keeps the other's, and a program's own earlier
// record is replaced, not kept again.
TEST_F(ProgramTest, TwoProgramsOfOneDatabaseSharingTheZipFolderKeepEachOthersRecord) {
  MariaDbServer::Get().Client(
      "drop database if exists vx_prog_same; create database vx_prog_same;"
      "create table vx_prog_same.velka (id int primary key); insert into vx_prog_same.velka values (1), (2);"
      "create table vx_prog_same.mala (id int primary key); insert into vx_prog_same.mala values (1);"
      "create table vx_prog_same.spatna (id int primary key)");
  struct Drop {
    ~Drop() { MariaDbServer::Get().Client("drop database vx_prog_same"); }
  } drop;
  WriteIni(Folders() + "Vsechny=False\r\n[Checked]\r\nvelka=True\r\nspatna=True\r\n", "bin/vorbex05.ini", "vx_prog_same");
  fs::remove(root_ / "bin/mysqldump");
  WriteFile(root_ / "bin/mysqldump",
            "#!/bin/sh\nfor a; do [ \"$a\" = spatna ] && exit 2; done\nexec /usr/bin/mysqldump \"$@\"\n");
  fs::permissions(root_ / "bin/mysqldump", fs::perms::owner_all);
  fs::create_directories(root_ / "bin2");
  fs::create_directories(root_ / "work2");
  fs::copy_file(ProgramFile(), root_ / "bin2/vorbex05");
  fs::create_symlink("/usr/bin/mysqldump", root_ / "bin2/mysqldump");
  WriteIni("[TForm1]\r\nsuiedit2_Text=" + (root_ / "work2").string() + "\r\nlabel3_Text=" + zip_.string() +
               "\r\nVsechny=False\r\n[Checked]\r\nmala=True\r\n",
           "bin2/vorbex05.ini", "vx_prog_same");
  const std::string second = "'" + (root_ / "bin2/vorbex05").string() + "' >'" + (root_ / "out").string() + "' 2>'" +
                             (root_ / "err").string() + "'";
  const fs::path dated = DateFolder(zip_);
  auto protocol = [&] { return RunShell("unzip -p '" + (dated / "_protokol.zip").string() + "'").output; };
  auto count = [](const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  };
  const std::string failed = "SPATNA - CHYBA", done = "MALA - hotovo";

  EXPECT_EQ(Run(""), 1) << err_;
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(Shell(second), 0) << err_;
    const std::string text = protocol();
    EXPECT_EQ(count(text, done), 1u) << text;
    EXPECT_GE(count(text, failed), 1u) << text;
    EXPECT_LT(text.find(done), text.find(failed)) << text;  // the program's own record first
  }
  EXPECT_EQ(Run(""), 1) << err_;
  const std::string text = protocol();
  EXPECT_EQ(count(text, done), 1u) << text;
  EXPECT_LT(text.find("VELKA - hotovo"), text.find(done)) << text;
  EXPECT_EQ(Names(dated), (std::vector<std::string>{"_protokol.zip", "mala.zip", "velka.zip"}));
}

}  // namespace
