// The program where backups really live, run as a user runs it: work and ZIP
// folders on small file systems of their own (tmpfs in a private mount
// namespace) and their trashes, two instances on the same folders, a server
// that stops answering (a private server stopped with SIGSTOP), paged dumps
// and the all-databases mode restored into empty databases and compared by
// CHECKSUM TABLE, and a protocol archive that holds every failure.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <set>
#include <sstream>

#include "tests/app/program_fixture.h"
#include "tests/app/readme_loop.h"
#include "tests/support/build_paths.h"

namespace {

const MariaDbServer& Server() { return MariaDbServer::Get(); }

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class HoldsTest : public ProgramTest {
protected:
  static void SetUpTestSuite() {
    Server().Client(
        Utf8("set names utf8mb4; drop database if exists vx_hold; create database vx_hold character set "
             "utf8mb4; create table vx_hold.zboží (id int primary key, název varchar(20));"
             "insert into vx_hold.zboží values (1, 'Šroub'), (2, 'Matice'), (3, 'Podložka')"));
  }
  static void TearDownTestSuite() { Server().Client("drop database vx_hold; drop database if exists vx_hold_back"); }

  void SetUp() override {
    ProgramTest::SetUp();
    WriteIni(Folders(), "bin/vorbex05.ini", "vx_hold");
  }

  // Each table of today's paged backup of database, restored into a fresh
  // database by the README's loop run by sh as written, comes back equal.
  void ExpectRestoredByReadmeLoop(const std::string& database, const std::vector<std::string>& tables) {
    const std::string body = ReadmeLoop();
    ASSERT_FALSE(body.empty());
    RunShell("mariadb --no-defaults -uroot --socket='" + Server().socket +
             "' -e 'drop database if exists vx_hold_back; create database vx_hold_back character set utf8mb4'");
    for (const std::string& table : tables) {
      const std::string script = "cd " + Quoted(zip_) + "\nmariadb() { command mariadb --no-defaults -uroot --socket='" +
                                 Server().socket + "' \"$@\"; }\nd=" + Today() + " t='" + table +
                                 "' db=vx_hold_back\n" + body;
      WriteFile(root_ / "restore.sh", script);
      EXPECT_EQ(RunShell("sh " + Quoted(root_ / "restore.sh")).status, 0) << table;
      EXPECT_EQ(TableChecksum("vx_hold_back", table), TableChecksum(database, table)) << table;
    }
  }

  // Shell lines: another session takes the locks (LOCK TABLES ...) and holds
  // them until ReleaseLocks() ends it; the first waits until they are held,
  // the second until the server no longer lists the session: a killed
  // session may still be listed after its client ended, and the next
  // hold would take it for its own and go on before its locks are held.
  static std::string RootClient() { return "mariadb --no-defaults -uroot --socket=" + Quoted(Server().socket); }
  static std::string HoldLocks(const std::string& tables) {
    return RootClient() + " -e 'lock tables " + tables + "; select sleep(600)' >/dev/null 2>&1 &\n" +
           "for i in $(seq 600); do " + RootClient() + " -N -e \"" + kHolder + "\" | grep -q . && break; sleep 0.05; done\n";
  }
  static std::string ReleaseLocks() {
    return "holder=$(" + RootClient() + " -N -e \"" + kHolder + "\")\n" + RootClient() + " -e \"kill $holder\"\n" +
           "for i in $(seq 600); do " + RootClient() + " -N -e \"" + kHolder + "\" | grep -q . || break; sleep 0.05; done\n";
  }
  static constexpr const char* kHolder = "select id from information_schema.processlist where info = 'select sleep(600)'";

  // A stand-in for mysqldump: a shell script with this body.
  void StandInDump(const std::string& body) {
    const fs::path dump = root_ / "bin/mysqldump";
    fs::remove(dump);
    WriteFile(dump, "#!/bin/sh\n" + body + "\n");
    fs::permissions(dump, fs::perms::owner_all);
  }
  // A real dump that writes half, touches "started", waits until the file
  // rc2 (the second run's exit code) is there, then finishes.
  void DumpUntilTheSecondRunEnded() {
    StandInDump(
        "echo $$ >\"$(dirname \"$0\")/dump.pid\"\n"
        "for a; do case \"$a\" in --result-file=*) out=\"${a#--result-file=}\";; esac; done\n"
        "/usr/bin/mysqldump \"$@\" || exit $?\nmv \"$out\" \"$out.full\"\n"
        "head -c $(($(wc -c <\"$out.full\") / 2)) \"$out.full\" >\"$out\"\n"
        "touch \"$(dirname \"$0\")/started\"\n"
        "for i in $(seq 600); do [ -e \"$(dirname \"$0\")/../rc2\" ] && break; sleep 0.1; done\n"
        "mv \"$out.full\" \"$out\"");
  }
  // Waits for the stand-in's "started" file, then runs more.
  std::string AfterDumpStarted(const std::string& more) const {
    return "for i in $(seq 1200); do [ -e " + Quoted(root_ / "bin/started") + " ] && break; sleep 0.05; done\n" + more;
  }

  // Loads the archives in the order given into a new empty database, each
  // first through unzip -t.
  void LoadInOrder(const std::vector<fs::path>& zips, const std::string& database,
                   const std::string& socket = Server().socket) {
    RunShell("mariadb --no-defaults -uroot --socket='" + socket + "' -e 'drop database if exists `" + database +
             "`; create database `" + database + "` character set utf8mb4'");
    for (const fs::path& zip : zips) {
      const fs::path plain = root_ / "one.zip";  // unzip reads wildcards in names
      ASSERT_TRUE(fs::exists(zip)) << zip;
      fs::copy_file(zip, plain, fs::copy_options::overwrite_existing);
      EXPECT_EQ(RunShell("unzip -tq " + Quoted(plain) + " >/dev/null").status, 0) << zip;
      EXPECT_EQ(RunShell("unzip -p " + Quoted(plain) + " | mariadb --no-defaults -uroot --socket='" + socket + "' '" +
                         database + "'")
                    .status,
                0)
          << zip;
    }
  }
  static std::string TableChecksum(const std::string& database, const std::string& table) {
    const std::string line = Server().Client("checksum table `" + database + "`.`" + table + "`");
    return line.substr(line.find('\t') + 1);
  }
  // The part archives of a paged table, in part order, restore equal.
  void ExpectPartsRestoreEqual(const std::string& database, const std::string& table, int parts) {
    std::vector<fs::path> zips;
    for (int n = 1; n <= parts; ++n)
      zips.push_back(zip_ /
                     (Utf8(FormatDateTime("yyyymmdd", Now()).c_str()) + "_" + table + std::to_string(n) + ".zip"));
    LoadInOrder(zips, "vx_hold_back");
    EXPECT_EQ(TableChecksum("vx_hold_back", table), TableChecksum(database, table)) << table;
  }
  // Lines of the protocol archive in a date folder.
  std::string PackedProtocol(const fs::path& dateFolder) const {
    return RunShell("unzip -p " + Quoted(dateFolder / "_protokol.zip")).output;
  }

  std::string Today() const { return Utf8(FormatDateTime("yyyymmdd", Now()).c_str()); }

  // The shared server's process, which a test may stop: it goes on again
  // whatever the test does, also when the test is killed at its time limit
  // (a stopped server would hold up every later suite on it): a watcher in a
  // session of its own waits for the test's process to end. A test that
  // ends as it should ends the watcher too.
  struct TServerProcess {
    std::string pid = Lines(FileBytes(fs::path(Server().dir) / "pid")).at(0);
    std::string watcher;
    TServerProcess() {
      watcher = Lines(RunShell("setsid sh -c 'tail --pid=" + std::to_string(::getpid()) + " -s 0.1 -f /dev/null; "
                               "kill -CONT " + pid + "' </dev/null >/dev/null 2>&1 & echo $!")
                          .output)
                    .at(0);
    }
    ~TServerProcess() { RunShell("kill -CONT " + pid + "; kill -- -" + watcher); }
  };
};

// Both folders on a tmpfs of their own: the old dump and the pruned folder go
// to the trash of their file system with their info files; then, with those
// trashes read-only, the run names what stays, exits 1, and archives only
// the table it dumped.
TEST_F(HoldsTest, OldDumpsAndPrunedFoldersGoToTheTrashOfTheirOwnFileSystem) {
  fs::create_directories(zip_);
  OldBackup(root_ / "old");
  const std::string work = Quoted(work_), zip = Quoted(zip_);
  const std::string disks = "mount -t tmpfs -o size=4m tmpfs " + work + "\nmount -t tmpfs -o size=4m tmpfs " + zip +
                            "\necho old >" + work + "/stara.zal\nmkdir " + zip + "/20000101\ncp -r " +
                            Quoted(root_ / "old") + " " + zip + "/20000102\n";
  auto copyOut = [&](const std::string& to) {
    return "cp -a " + work + " " + Quoted(root_ / (to + "_work")) + "\ncp -a " + zip + " " +
           Quoted(root_ / (to + "_zip"));
  };
  ASSERT_EQ(RunMounted("/P:2", disks, copyOut("first")), 0) << err_;
  for (const auto& [disk, item] :
       {std::pair<std::string, std::string>{"first_work", "stara.zal"}, {"first_zip", "20000101"}}) {
    const fs::path trash = root_ / disk / ".Trash-0";
    EXPECT_TRUE(fs::exists(trash / "files" / item)) << disk;
    const std::string info = FileBytes(trash / "info" / (item + ".trashinfo"));
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + item + "\nDeletionDate=", 0), 0u) << info;
  }
  EXPECT_FALSE(fs::exists(root_ / "data/Trash"));  // the home trash is on another file system
  EXPECT_TRUE(Contains(out_, "/20000101 - " + Utf8("výmaz souborů"))) << out_;
  EXPECT_EQ(Names(root_ / "first_zip" / Today()), (std::vector<std::string>{"_protokol.zip", Utf8("zboží.zip")}));
  LoadInOrder({root_ / "first_zip" / Today() / Utf8("zboží.zip")}, "vx_hold_back");
  EXPECT_EQ(TableChecksum("vx_hold_back", Utf8("zboží")), TableChecksum("vx_hold", Utf8("zboží")));

  // Read-only trashes: root passes permission bits, not a read-only mount.
  std::string readOnly;
  for (const std::string& folder : {work, zip})
    readOnly += "mkdir " + folder + "/.Trash-0\nmount --bind " + folder + "/.Trash-0 " + folder +
                "/.Trash-0\nmount -o remount,bind,ro " + folder + "/.Trash-0\n";
  EXPECT_EQ(RunMounted("/P:2", disks + readOnly, copyOut("second")), 1) << err_;
  EXPECT_TRUE(Contains(err_, "STARA.ZAL - CHYBA: " + Utf8("starý soubor nelze přesunout do koše"))) << err_;
  EXPECT_TRUE(Contains(err_, "/20000101 - CHYBA: " + Utf8("nelze přesunout do koše"))) << err_;
  EXPECT_FALSE(Contains(out_, "/20000101 - " + Utf8("výmaz"))) << out_;
  EXPECT_EQ(FileBytes(root_ / "second_work/stara.zal"), "old\n");
  EXPECT_TRUE(fs::is_directory(root_ / "second_zip/20000101"));
  const fs::path dated = root_ / "second_zip" / Today();
  EXPECT_EQ(Names(dated), (std::vector<std::string>{"_protokol.zip", Utf8("zboží.zip")}));
  EXPECT_TRUE(Contains(PackedProtocol(dated), "STARA.ZAL - CHYBA"));
}

// The first run's dump writes half, waits until a second run started
// meanwhile on the same folders has ended (it touches nothing and names the
// first), then finishes.
TEST_F(HoldsTest, ASecondInstanceNamesTheRunThatHoldsTheFolders) {
  DumpUntilTheSecondRunEnded();
  const std::string program = Quoted(root_ / "bin/vorbex05");
  const int rc = Shell(program + " >" + Quoted(root_ / "out") + " 2>" + Quoted(root_ / "err") +
                       " &\nfirst=$!\necho $first >" + Quoted(root_ / "first.pid") + "\n" +
                       AfterDumpStarted(program + " /A: >" + Quoted(root_ / "out2") + " 2>" + Quoted(root_ / "err2") +
                                        "\necho $? >" + Quoted(root_ / "rc2") + "\nwait $first"));
  EXPECT_EQ(rc, 0) << err_;
  const std::string second = FileBytes(root_ / "err2");
  EXPECT_EQ(FileBytes(root_ / "rc2"), "1\n") << second;
  const std::string firstPid = FileBytes(root_ / "first.pid");
  EXPECT_TRUE(Contains(second, Utf8("CHYBA: složku právě zálohuje jiný běh programu (pid ") +
                                   firstPid.substr(0, firstPid.size() - 1) + ": " + (root_ / "bin/vorbex05").string()))
      << second;
  // The holder's settings tell two copies started alike apart.
  EXPECT_TRUE(Contains(second, ", " + (root_ / "bin/vorbex05.ini").string() + ")")) << second;
  EXPECT_EQ(Names(DateFolder(zip_)), (std::vector<std::string>{"_protokol.zip", Utf8("zboží.zip")}));
  EXPECT_TRUE(Names(work_).empty());
  LoadInOrder({DateFolder(zip_) / Utf8("zboží.zip")}, "vx_hold_back");
  EXPECT_EQ(TableChecksum("vx_hold_back", Utf8("zboží")), TableChecksum("vx_hold", Utf8("zboží")));

  // A run killed mid-dump leaves no lock behind: the next one backs up.
  fs::remove(root_ / "bin/started");
  fs::remove(root_ / "rc2");
  EXPECT_EQ(Shell(program + " >/dev/null 2>&1 &\np=$!\n" +
                  AfterDumpStarted("kill -9 $p $(cat " + Quoted(root_ / "bin/dump.pid") +
                                   ")\nwait $p\nln -sf /usr/bin/mysqldump " + Quoted(root_ / "bin/mysqldump") + "\n" +
                                   Program(""))),
            0)
      << err_;
  EXPECT_FALSE(Contains(err_, Utf8("jiný běh"))) << err_;
}

// Two programs with work folders of their own, started at once on one ZIP
// folder that is not there yet. Each run's dump (a real one) waits until a
// run has ended, so the run that took the folder holds it while the other
// tries: one names the other and exits 1, and the other's archives and
// protocol are whole.
TEST_F(HoldsTest, TwoRunsStartedAtOnceOnAZipFolderNotThereYetRunOneAtATime) {
  StandInDump("/usr/bin/mysqldump \"$@\" || exit $?\n"
              "for i in $(seq 600); do [ -e \"$(dirname \"$0\")/../ended\" ] && break; sleep 0.1; done");
  const fs::path second = root_ / "bin2";
  fs::create_directories(second);
  fs::create_directories(root_ / "work2");
  fs::copy_file(ProgramFile(), second / "vorbex05");
  fs::copy_file(root_ / "bin/mysqldump", second / "mysqldump");
  WriteIni("[TForm1]\r\nsuiedit2_Text=" + (root_ / "work2").string() + "\r\nlabel3_Text=" + zip_.string() + "\r\n",
           "bin2/vorbex05.ini", "vx_hold");
  ASSERT_FALSE(fs::exists(zip_));
  auto start = [&](const std::string& n, const fs::path& bin) {
    const auto file = [&](const char* what) { return Quoted(root_ / (what + n)); };
    return "(" + Quoted(bin / "vorbex05") + " /A: >" + file("out") + " 2>" + file("err") + " &\necho $! >" +
           file("pid") + "\nwait $!\necho $? >" + file("rc") + "\ntouch " + Quoted(root_ / "ended") + ") &\n";
  };
  EXPECT_EQ(Shell(start("1", root_ / "bin") + start("2", second) + "wait"), 0);
  const std::string rc1 = FileBytes(root_ / "rc1"), rc2 = FileBytes(root_ / "rc2");
  ASSERT_EQ(std::set<std::string>({rc1, rc2}), (std::set<std::string>{"0\n", "1\n"}));
  const bool firstWon = rc1 == "0\n";
  const std::string winner = firstWon ? "1" : "2", loser = firstWon ? "2" : "1";
  const fs::path winnerWork = firstWon ? work_ : root_ / "work2", loserWork = firstWon ? root_ / "work2" : work_;
  const std::string winnerPid = FileBytes(root_ / ("pid" + winner));
  const std::string loserErr = FileBytes(root_ / ("err" + loser));
  EXPECT_TRUE(Contains(loserErr, Utf8("CHYBA: složku právě zálohuje jiný běh programu (pid ") +
                                     winnerPid.substr(0, winnerPid.size() - 1) + ": " +
                                     ((firstWon ? root_ / "bin" : second) / "vorbex05").string()))
      << loserErr;
  // The refusal is in the protocol of the loser's own work folder.
  EXPECT_EQ(Names(loserWork), std::vector<std::string>{"_protokol.zal"});
  EXPECT_TRUE(Contains(FileBytes(loserWork / "_protokol.zal"), "CHYBA: složku právě zálohuje jiný běh programu"));
  EXPECT_TRUE(Names(winnerWork).empty());
  EXPECT_EQ(Names(DateFolder(zip_)), (std::vector<std::string>{"_protokol.zip", Utf8("zboží.zip")}));
  LoadInOrder({DateFolder(zip_) / Utf8("zboží.zip")}, "vx_hold_back");
  EXPECT_EQ(TableChecksum("vx_hold_back", Utf8("zboží")), TableChecksum("vx_hold", Utf8("zboží")));
  // Every line the winning run printed is in its packed protocol.
  const std::string packed = AnsiToUtf8(PackedProtocol(DateFolder(zip_)));
  for (const std::string& line : Lines(FileBytes(root_ / ("out" + winner)))) EXPECT_TRUE(Contains(packed, line)) << line;
  EXPECT_TRUE(Contains(packed, Utf8("ZBOží - hotovo - 3 vět"))) << packed;
}

// The shared server, stopped with SIGSTOP: no other suite on it runs
// meanwhile (the server's lock in CTest). The connect time
// limit (10 s) is what the stopped server costs the first run: it is stopped
// once the dump has begun, and the run asks it nothing meanwhile (it counts
// the rows from the dump itself).
TEST_F(HoldsTest, AServerThatStopsAnsweringEndsInANamedFailureAndSigtermEndsTheWait) {
  const TServerProcess server;
  const std::string& pid = server.pid;
  ASSERT_FALSE(pid.empty());
  // The dump itself needs no server: the run's own calls meet the stopped one.
  StandInDump(
      "for a; do case \"$a\" in --result-file=*) out=\"${a#--result-file=}\";; esac; done\n"
      "echo '-- stand-in' >\"$out\"\ntouch \"$(dirname \"$0\")/started\"\n"
      "while [ ! -e \"$(dirname \"$0\")/go\" ]; do sleep 0.05; done");
  const std::string stopServer = "kill -STOP " + pid + "\ntouch " + Quoted(root_ / "bin/go");

  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Shell(Program("/A:") + " &\np=$!\n" + AfterDumpStarted(stopServer + "\nwait $p")),
            1)
      << err_;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
  EXPECT_TRUE(Contains(err_, Utf8("ZBOží - CHYBA: "))) << err_;

  fs::remove(root_ / "bin/started");
  fs::remove(root_ / "bin/go");
  RunShell("kill -CONT " + pid);
  const fs::path ms = root_ / "ms";
  EXPECT_EQ(
      Shell(Program("/A:") + " &\np=$!\n" +
            AfterDumpStarted(
                stopServer +
                "\nsleep 2\nkill -TERM $p\ns=$(date +%s%N)\nwait $p\nrc=$?\necho $((($(date +%s%N) - s) / 1000000)) >" +
                Quoted(ms) + "\nexit $rc")),
      1)
      << err_;
  EXPECT_LT(std::atoi(FileBytes(ms).c_str()), 8000);
  EXPECT_TRUE(Contains(FileBytes(work_ / "_protokol.zal"), "CHYBA: záloha přerušena"));
}

// The shared server stopped with SIGSTOP once the dump program has started:
// the dump writes nothing, and the program's test build ends it after its
// read limit (2 s here; 300 s in the program) and names the table; the
// reconnect then meets the connect limit (10 s) and the run ends by itself,
// leaving no dump program. The scheduled program goes on waiting for its
// next run.
TEST_F(HoldsTest, AServerFrozenDuringADumpEndsTheDumpAtTheReadLimitAndTheScheduleWaitsOn) {
  const TServerProcess server;
  const std::string& pid = server.pid;
  ASSERT_FALSE(pid.empty());
  fs::remove(root_ / "bin/vorbex05");
  fs::copy_file(TestProgramFile(), root_ / "bin/vorbex05");
  StandInDump("echo $$ >\"$(dirname \"$0\")/dump.pid\"\ntouch \"$(dirname \"$0\")/started\"\n"
              "while [ ! -e \"$(dirname \"$0\")/go\" ]; do sleep 0.05; done\nexec /usr/bin/mysqldump \"$@\"");
  const fs::path packed = DateFolder(zip_) / "_protokol.zip";
  const fs::path facts = root_ / "facts";
  const int rc = Shell(
      "VX_TEST_TICK_MS=50 VX_TEST_DUMP_IDLE_S=2 " + Program("/A:00:00:00") + " &\np=$!\n" +
      AfterDumpStarted("kill -STOP " + pid + "\ns=$(date +%s%N)\ntouch " + Quoted(root_ / "bin/go") +
                       "\nfor i in $(seq 1200); do [ -e " + Quoted(packed) +
                       " ] && break; sleep 0.05; done\necho $((($(date +%s%N) - s) / 1000000)) >" + Quoted(facts) +
                       "\nkill -0 $(cat " + Quoted(root_ / "bin/dump.pid") + ") 2>/dev/null && echo dump >>" +
                       Quoted(facts) + "\nsleep 1\nkill -0 $p && echo waiting >>" + Quoted(facts) + "\nkill -CONT " +
                       pid + "\nkill -TERM $p\nwait $p"));
  EXPECT_EQ(rc, 1) << err_;  // the run failed
  const std::vector<std::string> lines = Lines(FileBytes(facts));
  ASSERT_EQ(lines.size(), 2u) << FileBytes(facts);
  EXPECT_LT(std::atoi(lines[0].c_str()), 2000 + 10000 + 15000);
  EXPECT_EQ(lines[1], "waiting");  // and no dump program running
  const std::string protocol = PackedProtocol(DateFolder(zip_));
  EXPECT_TRUE(Contains(protocol, "ZBOží - CHYBA: mysqldump nic nezapsal 2 s, ukončen (server neodpovídá)")) << protocol;
}

// A dump held up by another session's LOCK TABLES ... WRITE for longer than
// its idle limit (15 s here, time enough for a dump on a busy machine to
// reach the lock; 300 s in the program) meets no frozen server,
// whether it reaches the server over TCP (also with IP localhost: this
// mysqldump takes TCP when given a port) or over the unix socket (as a
// client that takes the socket for localhost does; a stand-in makes ours do
// so): the server says the dump's session waits for the lock, so the dump
// goes on, named once, and the table is archived once the lock goes.
TEST_F(HoldsTest, ADumpWaitingForATableLockOverTcpOrTheSocketGoesOnAndIsArchived) {
  struct TCase {
    const char* host;
    bool socket;
  };
  fs::remove(root_ / "bin/vorbex05");
  fs::copy_file(TestProgramFile(), root_ / "bin/vorbex05");
  for (const TCase& c : {TCase{"127.0.0.1", false}, TCase{"localhost", false}, TCase{"localhost", true}}) {
    const std::string name = std::string(c.host) + (c.socket ? " over the socket" : "");
    WriteIni(Folders(), "bin/vorbex05.ini", "vx_hold");
    std::string ini = FileBytes(root_ / "bin/vorbex05.ini");
    ini.replace(ini.find("IP=127.0.0.1"), 12, std::string("IP=") + c.host);
    WriteFile(root_ / "bin/vorbex05.ini", ini);
    if (c.socket)  // after the port, which would choose TCP
      StandInDump("for a; do shift; set -- \"$@\" \"$a\"; case \"$a\" in --port=*) set -- \"$@\" --protocol=socket "
                  "--socket=" + Quoted(Server().socket) + ";; esac; done\nexec /usr/bin/mysqldump \"$@\"");
    fs::remove_all(zip_);
    // The lock goes once the dump was named waiting (or the program ended).
    const int rc = Shell(HoldLocks(Utf8("vx_hold.zboží write")) + "MYSQL_UNIX_PORT=" + Quoted(Server().socket) +
                         " VX_TEST_DUMP_IDLE_S=15 " + Program("/A:") + " &\np=$!\nfor i in $(seq 1200); do grep -qs " +
                         Utf8("'čeká na zámek'") + " " + Quoted(root_ / "out") +
                         " && break; kill -0 $p 2>/dev/null || break; sleep 0.05; done\n" + ReleaseLocks() +
                         "wait $p\nrc=$?\nwait\nexit $rc");
    EXPECT_EQ(rc, 0) << name << "\n" << out_ << err_;
    EXPECT_TRUE(Contains(out_, Utf8("ZBOží - mysqldump čeká na zámek tabulky (server: Waiting for table"))) << name << out_;
    EXPECT_FALSE(Contains(out_, "CHYBA")) << name << out_;
    EXPECT_EQ(Restore(DateFolder(zip_) / Utf8("zboží.zip")), 3) << name;
  }
}

// Over the unix socket a dump is told by its login, database and table, so
// sessions that wait for a lock but are not the dump's own do not keep a
// silent dump going: another login waiting for the dump's table, and the
// dump's login waiting for another table. A stand-in connects over the
// socket and writes nothing: it is ended at its idle limit.
TEST_F(HoldsTest, OverTheSocketOnlyTheDumpsOwnLockWaitKeepsASilentDumpGoing) {
  Server().Client("create table vx_hold.jina (id int primary key)");
  struct Drop {
    ~Drop() { Server().Client("drop table vx_hold.jina"); }
  } drop;
  fs::remove(root_ / "bin/vorbex05");
  fs::copy_file(TestProgramFile(), root_ / "bin/vorbex05");
  WriteIni(Folders(), "bin/vorbex05.ini", "vx_hold");
  std::string ini = FileBytes(root_ / "bin/vorbex05.ini");
  ini.replace(ini.find("IP=127.0.0.1"), 12, "IP=localhost");
  WriteFile(root_ / "bin/vorbex05.ini", ini);
  const std::string login = "mariadb --no-defaults --protocol=socket --socket=" + Quoted(Server().socket) + " -u" +
                            Server().user + " -p" + Server().password + " vx_hold";
  StandInDump("exec " + login + " -e 'select sleep(8)'");
  const std::string waiting = "select count(*) from information_schema.processlist where state like 'Waiting for table%'";
  const int rc = Shell(HoldLocks(Utf8("vx_hold.zboží write, vx_hold.jina write")) + RootClient() +
                       Utf8(" vx_hold -e 'select * from `zboží`' >/dev/null &\n") + login +
                       " -e 'select * from jina' >/dev/null &\nfor i in $(seq 600); do " + RootClient() + " -N -e \"" +
                       waiting + "\" | grep -q 2 && break; sleep 0.05; done\nMYSQL_UNIX_PORT=" +
                       Quoted(Server().socket) + " VX_TEST_DUMP_IDLE_S=2 " + Program("/A:") + "\nrc=$?\n" +
                       ReleaseLocks() + "wait\nexit $rc");
  EXPECT_EQ(rc, 1) << out_ << err_;
  EXPECT_TRUE(Contains(out_, Utf8("ZBOží - CHYBA: mysqldump nic nezapsal 2 s, ukončen (server neodpovídá)"))) << out_;
  EXPECT_FALSE(Contains(out_, Utf8("čeká na zámek"))) << out_;
}

// A row larger than the dump program's own packet limit (16 MB in Debian's
// mysqldump.cnf) but within the server's: the program lets any row the
// server holds through, so it is backed up and restores equal.
TEST_F(HoldsTest, ARowLargerThanTheDumpProgramsPacketLimitIsBackedUp) {
  Server().Client(
      "drop database if exists vx_hold_row; create database vx_hold_row;"
      "create table vx_hold_row.velky (id int primary key, v longblob);"
      "insert into vx_hold_row.velky values (1, repeat('x', 17000000)), (2, 'y')");
  struct Drop {
    ~Drop() { Server().Client("drop database vx_hold_row; drop database if exists vx_hold_back"); }
  } drop;
  WriteIni(Folders(), "bin/vorbex05.ini", "vx_hold_row");
  ASSERT_EQ(Run("/A:"), 0) << err_;
  const fs::path archive = DateFolder(zip_) / "velky.zip";
  EXPECT_EQ(RunShell("mariadb --no-defaults -uroot --socket='" + Server().socket +
                     "' -e 'drop database if exists vx_hold_back; create database vx_hold_back' && unzip -p " +
                     Quoted(archive) + " | mariadb --no-defaults --max-allowed-packet=64M -uroot --socket='" +
                     Server().socket + "' vx_hold_back")
                .status,
            0);
  EXPECT_EQ(TableChecksum("vx_hold_back", "velky"), TableChecksum("vx_hold_row", "velky"));
}

// A dump of 150 MB that do not compress, so the archive takes a while: a
// SIGTERM once it has appeared ends the program quickly, and what it leaves
// is true: no partial or scratch file in the ZIP folder, the dump in the
// work folder, the table named as not archived. The next run, with the real
// dump program, archives the table whole.
TEST_F(HoldsTest, ASigtermWhileZippingLeavesOnlyWholeArchivesAndKeepsTheDump) {
  Server().Client(
      "drop database if exists vx_hold_rnd; create database vx_hold_rnd;"
      "create table vx_hold_rnd.nahodna (id int primary key, v varbinary(1000));"
      "insert into vx_hold_rnd.nahodna select seq, random_bytes(1000) from vx_hold_rnd.seq_1_to_100");
  struct Drop {
    ~Drop() { Server().Client("drop database vx_hold_rnd"); }
  } drop;
  WriteIni(Folders(), "bin/vorbex05.ini", "vx_hold_rnd");
  // Bytes from the system, not rows the server makes, dumps and restores:
  // what the zipper meets is the same, at a fraction of the time.
  StandInDump(
      "for a; do case \"$a\" in --result-file=*) out=\"${a#--result-file=}\";; esac; done\n"
      "head -c 152000000 /dev/urandom >\"$out\"");
  const fs::path ms = root_ / "ms";
  const std::string archiveAppeared = "for i in $(seq 1200); do [ -n \"$(ls -A " + Quoted(DateFolder(zip_)) +
                                      " 2>/dev/null)\" ] && break; sleep 0.05; done\n";
  EXPECT_EQ(Shell(Program("/A:") + " &\np=$!\n" + archiveAppeared +
                  "kill -TERM $p\ns=$(date +%s%N)\nwait $p\nrc=$?\necho $((($(date +%s%N) - s) / 1000000)) >" +
                  Quoted(ms) + "\nexit $rc"),
            1)
      << err_;
  EXPECT_LT(std::atoi(FileBytes(ms).c_str()), 10000);
  for (const auto& entry : fs::recursive_directory_iterator(zip_)) {
    if (!entry.is_regular_file()) continue;
    EXPECT_EQ(entry.path().extension(), ".zip") << entry.path();
    EXPECT_EQ(RunShell("unzip -tq " + Quoted(entry.path())).status, 0) << entry.path();
  }
  EXPECT_FALSE(fs::exists(DateFolder(zip_) / "nahodna.zip"));
  EXPECT_GT(fs::file_size(work_ / "nahodna.zal"), 150u * 1000 * 1000);
  const std::string protocol = FileBytes(work_ / "_protokol.zal");
  EXPECT_TRUE(Contains(protocol, "NAHODNA.ZAL - CHYBA: nezabaleno")) << protocol;
  EXPECT_TRUE(Contains(protocol, "CHYBA: záloha přerušena")) << protocol;

  fs::remove(root_ / "bin/mysqldump");
  fs::create_symlink("/usr/bin/mysqldump", root_ / "bin/mysqldump");
  ASSERT_EQ(Run("/A:"), 0) << err_;
  LoadInOrder({DateFolder(zip_) / "nahodna.zip"}, "vx_hold_back");
  EXPECT_EQ(TableChecksum("vx_hold_back", "nahodna"), TableChecksum("vx_hold_rnd", "nahodna"));
}

// All databases: a SIGTERM while a database's second archive is written.
// Its folder is made aside and takes its name only once whole, so none is
// left for the next start to skip; every dump stays, and the next start
// backs the database up whole.
TEST_F(HoldsTest, ASigtermWhileZippingADatabaseOfAllLeavesNoFolderForTheNextStartToSkip) {
  Server().Client(
      "drop database if exists vx_hold_stop; create database vx_hold_stop;"
      "create table vx_hold_stop.a (id int primary key); insert into vx_hold_stop.a values (1), (2);"
      "create table vx_hold_stop.b (id int primary key); insert into vx_hold_stop.b values (3)");
  struct Drop {
    ~Drop() { Server().Client("drop database vx_hold_stop"); }
  } drop;
  LeaveOnly({"vx_hold_stop"});
  // Table b's dump is 80 MB that do not compress, written over two seconds
  // or more: its archive is made as it grows, so the stop below lands while
  // it is made however slow the machine is.
  StandInDump(
      "for a; do t=$a; case \"$a\" in --result-file=*) out=\"${a#--result-file=}\";; esac; done\n"
      "[ \"$t\" = b ] || exec /usr/bin/mysqldump \"$@\"\n"
      "for i in $(seq 40); do head -c 2000000 /dev/urandom; sleep 0.05; done >\"$out\"");
  // The database's folder is made in the staging folder and named once whole.
  const fs::path folder = DateFolder(zip_) / "vx_hold_stop";
  const fs::path staged = DateFolder(zip_) / ".vorbex05.tmp/vx_hold_stop";
  const std::string secondArchive = "for i in $(seq 1200); do [ $(ls -A " + Quoted(staged) +
                                    " 2>/dev/null | wc -l) -ge 2 ] && break; sleep 0.02; done\n";
  EXPECT_EQ(Shell(Program("/B:* /A:") + " &\np=$!\n" + secondArchive + "kill -TERM $p\nwait $p"), 1) << err_;
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(Names(work_), (std::vector<std::string>{"_protokol.zal", "a.zal", "b.zal"}));
  const std::string protocol = FileBytes(work_ / "_protokol.zal");
  EXPECT_TRUE(Contains(protocol, "VX_HOLD_STOP - CHYBA: záloha přerušena, složka databáze nevznikla")) << protocol;
  EXPECT_FALSE(fs::exists(staged.parent_path()));

  fs::remove(root_ / "bin/mysqldump");
  fs::create_symlink("/usr/bin/mysqldump", root_ / "bin/mysqldump");
  ASSERT_EQ(Run("/B:* /A:"), 0) << err_;
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"_protokol.zip", "a.zip", "b.zip"}));
  LoadInOrder({folder / "a.zip", folder / "b.zip"}, "vx_hold_back");
  for (const char* table : {"a", "b"})
    EXPECT_EQ(TableChecksum("vx_hold_back", table), TableChecksum("vx_hold_stop", table)) << table;
}

// Reruns of the day where a different table fails each time: a run that
// did not archive a table anew keeps the earlier run's good archive of it in
// the database's folder, which counts as whole only once a run named no
// failure (a table whose name holds the failure mark is no failure) and
// each of its archives holds a whole dump.
TEST_F(HoldsTest, AllDatabasesRerunsKeepTodaysGoodArchiveOfEachTable) {
  Server().Client(
      "drop database if exists vx_hold_two; create database vx_hold_two;"
      "create table vx_hold_two.a (id int primary key); insert into vx_hold_two.a values (1), (2);"
      "create table vx_hold_two.b_chyba (id int primary key); insert into vx_hold_two.b_chyba values (3)");
  struct Drop {
    ~Drop() { Server().Client("drop database vx_hold_two"); }
  } drop;
  LeaveOnly({"vx_hold_two"});
  // The dump of the table named in the file "failing" fails.
  StandInDump(
      "for a; do t=$a; done\n"
      "[ \"$t\" = \"$(cat \"$(dirname \"$0\")/failing\")\" ] && exit 2\nexec /usr/bin/mysqldump \"$@\"");
  const fs::path folder = DateFolder(zip_) / "vx_hold_two";
  WriteFile(root_ / "bin/failing", "b_chyba\n");
  EXPECT_EQ(Run("/B:* /A:"), 1) << err_;
  ASSERT_EQ(Names(folder), (std::vector<std::string>{"_protokol.zip", "a.zip"}));
  const std::string firstA = FileBytes(folder / "a.zip");

  WriteFile(root_ / "bin/failing", "a\n");
  EXPECT_EQ(Run("/B:* /A:"), 1) << err_;
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"_protokol.zip", "a.zip", "b_chyba.zip"}));
  EXPECT_EQ(FileBytes(folder / "a.zip"), firstA);
  LoadInOrder({folder / "a.zip", folder / "b_chyba.zip"}, "vx_hold_back");
  for (const char* table : {"a", "b_chyba"})
    EXPECT_EQ(TableChecksum("vx_hold_back", table), TableChecksum("vx_hold_two", table)) << table;
  const std::string protocol = PackedProtocol(folder);
  EXPECT_TRUE(Contains(protocol, "A.ZIP - tabulka dnes zálohována dřívějším během")) << protocol;

  // The folder named a failure, so the next start backs the database up again.
  WriteFile(root_ / "bin/failing", "none\n");
  EXPECT_EQ(Run("/B:* /A:"), 0) << err_;
  EXPECT_TRUE(Contains(out_, "***** VX_HOLD_TWO *****")) << out_;
  EXPECT_FALSE(Contains(PackedProtocol(folder), "dřívějším během")) << out_;  // this run's own archives
  EXPECT_EQ(Run("/B:* /A:"), 0) << err_;
  EXPECT_FALSE(Contains(out_, "***** VX_HOLD_TWO *****")) << out_;

  // What an earlier version left there the same day: a protocol without the
  // closing line, or the archive of an empty dump. The database is backed up again.
  for (const bool protocolLeft : {true, false}) {
    SCOPED_TRACE(protocolLeft ? "protocol" : "empty dump");
    if (protocolLeft)
      WriteArchive(folder / "_protokol.zip", "_protokol.zal", "A - hotovo - 2 vet\r\n");
    else
      WriteArchive(folder / "a.zip", "a.zal", "");
    EXPECT_EQ(Run("/B:* /A:"), 0) << err_;
    EXPECT_TRUE(Contains(out_, "***** VX_HOLD_TWO *****")) << out_;
    LoadInOrder({folder / "a.zip", folder / "b_chyba.zip"}, "vx_hold_back");
    EXPECT_EQ(TableChecksum("vx_hold_back", "a"), TableChecksum("vx_hold_two", "a"));
  }
  // Nor is a 0-byte archive a backup: a rerun in which that table fails
  // carries nothing of it into the new folder.
  WriteFile(folder / "a.zip", "");
  WriteFile(root_ / "bin/failing", "a\n");
  EXPECT_EQ(Run("/B:* /A:"), 1) << err_;
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"_protokol.zip", "b_chyba.zip"}));
}

// Only part 1 makes the table, so the parts loaded in order into an empty
// database give it back: a table of 200,000 rows in five parts (the last
// one empty) and the three-row table in two.
TEST_F(HoldsTest, PagedPartsLoadedInOrderRestoreEqual) {
  Server().Client(
      "drop database if exists vx_hold_big; create database vx_hold_big;"
      "create table vx_hold_big.velka (id int primary key, v varchar(32));"
      "insert into vx_hold_big.velka select seq, md5(seq) from vx_hold_big.seq_1_to_200000");
  fs::create_directories(zip_);
  WriteIni(Folders(), "bin/vorbex05.ini", "vx_hold_big");
  ASSERT_EQ(Run("/M:50000"), 0) << err_;
  ExpectPartsRestoreEqual("vx_hold_big", "velka", 5);
  Server().Client("drop database vx_hold_big");

  WriteIni(Folders(), "bin/vorbex05.ini", "vx_hold");
  ASSERT_EQ(Run("/M:2"), 0) << err_;
  ExpectPartsRestoreEqual("vx_hold", Utf8("zboží"), 2);
}

// The README's loop for a paged restore, run as written on two tables whose
// part archives share their stem: a has 12 parts (a1 ... a12), a1 has 4
// (a11 ... a14, two of them beside a's of the same name). Each table comes
// back equal from its own parts alone. A program of another database
// sharing the ZIP folder and its table a the same day, whose parts would
// replace or trash the first's, names the table and archives none of it.
TEST_F(HoldsTest, TheReadmeLoopRestoresEachPagedTableFromItsOwnParts) {
  Server().Client(
      "drop database if exists vx_hold_ab; create database vx_hold_ab;"
      "create table vx_hold_ab.a (id int primary key, v varchar(10));"
      "create table vx_hold_ab.a1 (id int primary key, v varchar(10));"
      "insert into vx_hold_ab.a select seq, concat('a', seq) from vx_hold_ab.seq_1_to_11;"
      "insert into vx_hold_ab.a1 select seq, concat('b', seq) from vx_hold_ab.seq_1_to_3;"
      "drop database if exists vx_hold_ab2; create database vx_hold_ab2;"
      "create table vx_hold_ab2.a (id int primary key, v varchar(10));"
      "insert into vx_hold_ab2.a select seq, concat('x', seq) from vx_hold_ab2.seq_1_to_4;"
      "create table vx_hold_ab2.c (id int primary key, v varchar(10)); insert into vx_hold_ab2.c values (1, 'c')");
  struct Drop {
    ~Drop() { Server().Client("drop database vx_hold_ab; drop database vx_hold_ab2"); }
  } drop;
  fs::create_directories(zip_);
  WriteIni(Folders(), "bin/vorbex05.ini", "vx_hold_ab");
  ASSERT_EQ(Run("/M:1"), 0) << err_;
  ExpectRestoredByReadmeLoop("vx_hold_ab", {"a", "a1"});

  const std::vector<std::string> before = Names(zip_);
  WriteIni(Folders(), "bin/vorbex05.ini", "vx_hold_ab2");
  EXPECT_EQ(Run("/M:1"), 1) << out_;
  EXPECT_TRUE(Contains(out_, Utf8(" A1.ZAL - CHYBA: nezabaleno, soubor zůstává v pracovní složce (ZIP složka drží "
                                   "části tabulky stejného jména z jiného zdroje")))
      << out_;
  EXPECT_TRUE(Contains(out_, "(vx_hold_ab (server 127.0.0.1")) << out_;
  std::vector<std::string> after = before;
  for (const char* part : {"_c1.zip", "_c2.zip"}) after.push_back(Today() + part);
  std::sort(after.begin(), after.end());
  EXPECT_EQ(Names(zip_), after);
  ExpectRestoredByReadmeLoop("vx_hold_ab", {"a", "a1"});
  ExpectRestoredByReadmeLoop("vx_hold_ab2", {"c"});
}

// Paged by /M:10, tables whose id repeats (id = seq % 3), is NULL in half
// the rows, is text with collation twins ('a' and 'A' are equal), is a real
// unique key up to the largest BIGINT UNSIGNED (and one whose part bounds
// all lie above the largest BIGINT) or from below zero, or is missing; and tables
// whose names start with "-" or hold unzip's mask characters beside one
// that the mask would match; and a view with a whole-number id. The README's
// loop, run as written, restores each table exactly, and the view; the
// tables that cannot be cut by ranges of a whole-number id, and the view,
// are each dumped whole into one part, named once. The user's option file
// for the dump program turns its comments off: the run turns them on.
TEST_F(HoldsTest, EveryPagedTableWhateverItsIdRestoresExactlyThroughTheReadmeLoop) {
  const std::vector<std::string> tables = {"rep", "nul", "ci", "uniq", "big", "neg", "bez", "-x", "a*[1]?", "ab1x", "vw"};
  Server().Client(
      "drop database if exists vx_hold_ids; create database vx_hold_ids character set utf8mb4;"
      "use vx_hold_ids;"
      "create table rep (id int, v varchar(10)); insert into rep select seq % 3, seq from seq_1_to_100;"
      "create table nul (id int, v varchar(10)); insert into nul select if(seq % 2, null, seq), seq from seq_1_to_60;"
      "create table ci (id varchar(5), v varchar(10));"
      "insert into ci select if(seq % 2, char(97 + seq % 5), upper(char(97 + seq % 5))), seq from seq_1_to_40;"
      "create table uniq (id bigint unsigned primary key, v varchar(10));"
      "insert into uniq select seq, seq from seq_1_to_95; insert into uniq values (18446744073709551615, 'max');"
      "create table big (id bigint unsigned primary key, v varchar(10));"
      "insert into big select 18446744073709551615 - seq * 3, seq from seq_0_to_24;"
      "create table neg (id int primary key, v varchar(10)); insert into neg select cast(seq as signed) - 32, seq from seq_1_to_44;"
      "create table bez (k int, v varchar(10)); insert into bez select seq, seq from seq_1_to_30;"
      "create table `-x` (id int primary key, v varchar(10)); insert into `-x` select seq, seq from seq_1_to_25;"
      "create table `a*[1]?` (id int primary key, v varchar(10)); insert into `a*[1]?` select seq, seq from seq_1_to_15;"
      "create table ab1x (id int primary key, v varchar(10)); insert into ab1x select seq, -seq from seq_1_to_3;"
      "create view vw as select id, v from uniq where id > 5");
  struct Drop {
    ~Drop() { Server().Client("drop database vx_hold_ids"); }
  } drop;
  fs::create_directories(zip_);
  WriteIni(Folders(), "bin/vorbex05.ini", "vx_hold_ids");
  // The user's option file for the dump program turns off what the loop reads.
  fs::create_directories(root_ / "home");
  WriteFile(root_ / "home/.my.cnf", "[mysqldump]\nskip-comments\ncompact\n");
  ASSERT_EQ(Shell("HOME='" + (root_ / "home").string() + "' " + Program("/M:10")), 0) << out_ << err_;
  for (const char* whole : {"CI", "BEZ"})
    EXPECT_TRUE(Contains(out_, std::string(" ") + whole + Utf8(" - nemá celočíselný sloupec id, zálohována celá v jedné části")))
        << whole;
  EXPECT_TRUE(Contains(out_, Utf8(" VW - pohled: zálohována jeho definice, celá v jedné části"))) << out_;
  EXPECT_FALSE(Contains(out_, " VW2 ")) << out_;
  EXPECT_TRUE(Contains(out_, " REP2 - hotovo - 34 " + Utf8("vět") + " (id > 0 AND id <= 1)")) << out_;
  EXPECT_TRUE(Contains(out_, " NUL1 - hotovo - 40 " + Utf8("vět") + " (id IS NULL OR id <= 20)")) << out_;
  EXPECT_TRUE(Contains(out_, " NEG2 - hotovo - 10 " + Utf8("vět") + " (id > -22 AND id <= -12)")) << out_;

  ExpectRestoredByReadmeLoop("vx_hold_ids", tables);
  // A checksum of a view tells nothing: it is a view again, with its rows.
  EXPECT_EQ(Server().Client("select table_type from information_schema.tables where table_schema = 'vx_hold_back' and "
                            "table_name = 'vw'; select count(*), sum(v) from vx_hold_back.vw"),
            Server().Client("select table_type from information_schema.tables where table_schema = 'vx_hold_ids' and "
                            "table_name = 'vw'; select count(*), sum(v) from vx_hold_ids.vw"));
  EXPECT_TRUE(Contains(Server().Client("select table_type from information_schema.tables where table_schema = "
                                       "'vx_hold_back' and table_name = 'vw'"),
                       "VIEW"));
}

// The README's restore line of the date-folder layout, run as written, on
// tables whose names start with "-" or hold unzip's mask characters beside
// ones that the mask would match; in the date folder itself, and in the
// database's folder inside it, where a second database's program puts its
// backup of the same day. Each table comes back exactly.
TEST_F(HoldsTest, TheReadmeLineRestoresEachTableOfTheDateFolderByItsLiteralName) {
  const std::vector<std::string> tables = {"-x", "a*[1]?", "ab1x", "[b]c", "bc"};
  std::string sql;
  for (const char* database : {"vx_hold_lit", "vx_hold_lit2"}) {
    sql += std::string("drop database if exists ") + database + "; create database " + database + "; use " + database + ";";
    for (std::size_t i = 0; i < tables.size(); ++i)
      sql += "create table `" + tables[i] + "` (id int primary key, v varchar(20)); insert into `" + tables[i] +
             "` select seq, concat(seq, '" + database + "') from seq_1_to_" + std::to_string(3 + i) + ";";
  }
  ASSERT_EQ(Server().Client(sql), "");
  struct Drop {
    ~Drop() { Server().Client("drop database vx_hold_lit; drop database vx_hold_lit2"); }
  } drop;
  fs::create_directories(zip_);
  for (const char* database : {"vx_hold_lit", "vx_hold_lit2"}) {
    WriteIni(Folders(), "bin/vorbex05.ini", database);
    ASSERT_EQ(Run("/A:"), 0) << out_ << err_;
    EXPECT_TRUE(Contains(out_, Utf8(" -X - uloženo jako _-x.zal"))) << out_;
  }
  const std::map<std::string, fs::path> folders = {{"vx_hold_lit", DateFolder(zip_)},
                                                   {"vx_hold_lit2", DateFolder(zip_) / "vx_hold_lit2"}};
  for (const auto& [database, folder] : folders)
    for (const std::string& table : tables) {
      RunShell("mariadb --no-defaults -uroot --socket='" + Server().socket +
               "' -e 'drop database if exists vx_hold_back; create database vx_hold_back'");
      // A leading "-" is no safe file name: the protocol says the archive's name.
      const std::string file = (table[0] == '-' ? "_" : "") + table + ".zip";
      const std::string line = ReadmeRestoreLine((folder / file).string(), "vx_hold_back");
      ASSERT_FALSE(line.empty());
      EXPECT_EQ(RunShell("mariadb() { command mariadb --no-defaults -uroot --socket='" + Server().socket +
                         "' \"$@\"; }\n" + line).status, 0) << line;
      EXPECT_EQ(TableChecksum("vx_hold_back", table), TableChecksum(database, table)) << database << "." << table;
    }
}

// A row that lands in a range after the table was counted: the parts' rows
// no longer add up to the count, so the table is named, exit code 1, and its
// parts are no backup of the day.
TEST_F(HoldsTest, PagedPartsThatDoNotAddUpToTheTablesCountAreNamedAndNotArchived) {
  Server().Client(
      "drop database if exists vx_hold_late; create database vx_hold_late;"
      "create table vx_hold_late.t (id int primary key, v varchar(10));"
      "insert into vx_hold_late.t select seq, seq from vx_hold_late.seq_1_to_25");
  struct Drop {
    ~Drop() { Server().Client("drop database vx_hold_late"); }
  } drop;
  StandInDump("for a; do case \"$a\" in --where=*) w=${a#--where=};; esac; done\n"
              "case \"$w\" in *AND*) ;; 'id > '*) mariadb --no-defaults -uroot --socket='" + Server().socket +
              "' -e \"insert into vx_hold_late.t values (100, 'late')\";; esac\n"
              "exec /usr/bin/mysqldump \"$@\"");
  fs::create_directories(zip_);
  WriteIni(Folders(), "bin/vorbex05.ini", "vx_hold_late");
  EXPECT_EQ(Run("/M:10"), 1) << out_;
  EXPECT_TRUE(Contains(out_, Utf8(" T - CHYBA: části mají 26 vět, tabulka 25 vět; části se nezabalí"))) << out_;
  for (const std::string& name : Names(zip_)) EXPECT_NE(name.rfind(Today(), 0), 0u) << name;
}

// Database names that are no safe folder names, and two that differ only in
// letter case: each gets a folder of its own inside the date folder, and its
// archives restore equal.
TEST_F(HoldsTest, AllDatabasesGetSafeFoldersInsideTheDateFolder) {
  const std::vector<std::string> databases = {"..", "a/b", "-x", "Db", "db"};
  for (const std::string& database : databases)
    Server().Client("drop database if exists `" + database + "`; create database `" + database + "`; create table `" +
                    database +
                    "`.t (id int primary key, v varchar(10));"
                    "insert into `" +
                    database + "`.t values (1, '" + database + "'), (2, 'x')");
  LeaveOnly(std::set<std::string>(databases.begin(), databases.end()));
  ASSERT_EQ(Run("/B:* /A:"), 0) << err_;
  EXPECT_EQ(Names(zip_), std::vector<std::string>{Today()});  // nothing beside the date folder
  // Each folder's table restores equal to exactly one of the databases.
  std::map<std::string, std::string> databaseOf;
  for (const std::string& database : databases) databaseOf[TableChecksum(database, "t")] = database;
  std::set<std::string> restored;
  const std::set<std::string> safe = {"_..", "a_b", "_-x", "Db", "db", "Db~2", "db~2"};
  for (const std::string& folder : Names(DateFolder(zip_))) {
    if (!fs::exists(DateFolder(zip_) / folder / "t.zip")) continue;  // the server's other databases
    EXPECT_TRUE(safe.count(folder)) << folder;
    LoadInOrder({DateFolder(zip_) / folder / "t.zip"}, "vx_hold_back");
    const auto match = databaseOf.find(TableChecksum("vx_hold_back", "t"));
    ASSERT_NE(match, databaseOf.end()) << folder;
    EXPECT_TRUE(restored.insert(match->second).second) << folder;
  }
  EXPECT_EQ(restored, std::set<std::string>(databases.begin(), databases.end()));
  // A second start the same day finds every folder by its safe name.
  EXPECT_EQ(Run("/B:* /A:"), 0) << err_;
  for (const char* upper : {"..", "A/B", "-X", "DB"})
    EXPECT_FALSE(Contains(out_, std::string("***** ") + upper + " *****")) << out_;
  for (const std::string& database : databases) Server().Client("drop database `" + database + "`");
}

// A login that may list every database but open only vx_hold: the database
// it cannot open gets no folder (a later start tries it again), and its
// failure is in the run's protocol archive in the date folder.
TEST_F(HoldsTest, AllDatabasesNamesADatabaseItCannotOpenInAnArchivedProtocol) {
  Server().Client(
      "drop database if exists vx_hold_shut; create database vx_hold_shut;"
      "drop user if exists vx_lim; create user vx_lim identified by 'lim';"
      "grant show databases on *.* to vx_lim; grant select, lock tables, show view on vx_hold.* to vx_lim");
  struct Drop {
    ~Drop() { Server().Client("drop database vx_hold_shut; drop user vx_lim"); }
  } drop;
  LeaveOnly({"vx_hold", "vx_hold_shut"});
  WriteFile(root_ / "bin/vorbex05.ini", "[LogOn]\r\nIP=127.0.0.1\r\nUser=vx_lim\r\nPassword=lim\r\nSqlport=" +
                                            std::to_string(Server().port) + "\r\nDatabase=vx_hold\r\n" + Folders());
  EXPECT_EQ(Run("/B:* /A:"), 1) << err_;
  EXPECT_FALSE(fs::exists(DateFolder(zip_) / "vx_hold_shut"));
  LoadInOrder({DateFolder(zip_) / "vx_hold" / Utf8("zboží.zip")}, "vx_hold_back");
  EXPECT_EQ(TableChecksum("vx_hold_back", Utf8("zboží")), TableChecksum("vx_hold", Utf8("zboží")));
  EXPECT_EQ(RunShell("unzip -tq " + Quoted(DateFolder(zip_) / "_protokol.zip")).status, 0);
  const std::string protocol = PackedProtocol(DateFolder(zip_));
  EXPECT_TRUE(Contains(protocol, "VX_HOLD_SHUT - CHYBA: ")) << protocol;
  // Printed once, though the run's protocol holds it again.
  EXPECT_EQ(Lines(err_).size(), 1u) << err_;
}

// A ZIP folder too small for the table's archive and an upload batch that
// fails: the protocol archive, packed last, holds both failures.
TEST_F(HoldsTest, TheProtocolArchiveHoldsEveryFailureOfItsRun) {
  Server().Client(
      "drop database if exists vx_hold_full; create database vx_hold_full;"
      "create table vx_hold_full.hodne (id int primary key, v varchar(128));"
      "insert into vx_hold_full.hodne select seq, sha2(rand(), 512) from vx_hold_full.seq_1_to_3000");
  WriteIni(Folders(), "bin/vorbex05.ini", "vx_hold_full");
  WriteFile(root_ / "bin/bck_uloz.bat", "exit 3\n");
  fs::create_directories(zip_);
  const fs::path copy = root_ / "dated";
  EXPECT_EQ(RunMounted("/BAT", "mount -t tmpfs -o size=64k tmpfs " + Quoted(zip_),
                       "cp -a " + Quoted(DateFolder(zip_)) + " " + Quoted(copy)),
            1)
      << err_;
  Server().Client("drop database vx_hold_full");
  EXPECT_EQ(Names(copy), std::vector<std::string>{"_protokol.zip"});
  EXPECT_EQ(RunShell("unzip -tq " + Quoted(copy / "_protokol.zip")).status, 0);
  const std::string protocol = PackedProtocol(copy);
  EXPECT_TRUE(Contains(protocol, "HODNE.ZAL - CHYBA: nezabaleno")) << protocol;
  EXPECT_TRUE(Contains(protocol, "BCK_ULOZ.BAT - CHYBA: ")) << protocol;
  EXPECT_TRUE(fs::exists(work_ / "hodne.zal"));  // the dump that was not archived stays
}

}  // namespace
