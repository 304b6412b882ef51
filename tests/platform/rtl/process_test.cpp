#include "platform/rtl/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/rtl/clock.h"
#include "platform/rtl/message_loop.h"
#include "platform/rtl/text.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Children of this process that have ended but were not reaped.
int CountZombieChildren() {
  int zombies = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int ppid = 0;
    if (sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == getpid() &&
        state == 'Z')
      ++zombies;
  }
  return zombies;
}

bool NoZombiesWithin(std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (CountZombieChildren() > 0) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

int timer_ticks = 0;
std::string fifth_tick_file;  // made by the fifth tick
void Tick(HWND, UINT, UINT_PTR, std::uint32_t) {
  if (++timer_ticks == 5) std::ofstream{fifth_tick_file};
}

}  // namespace

TEST(SplitCommandLine, FollowsThePlatformRules) {
  using Args = std::vector<AnsiString>;
  struct {
    const char* line;
    Args args;
  } cases[] = {
      {"prog a b", {"prog", "a", "b"}},
      {"  prog   a\tb  ", {"prog", "a", "b"}},
      {"\"C:\\Program Files\\x.exe\" \"two words\"", {"C:\\Program Files\\x.exe", "two words"}},
      {"p \"\" x", {"p", "", "x"}},
      {"p a\\\\b", {"p", "a\\\\b"}},                    // backslashes alone are literal
      {"p \\\"quoted\\\"", {"p", "\"quoted\""}},        // \" is a literal quote
      {"p \"a\\\\\" b", {"p", "a\\", "b"}},              // \\" is one backslash, then the quote
      {"p \"say \"\"hi\"\"\"", {"p", "say \"hi\""}},     // "" inside quotes is a quote
      {"p ab\"c d\"e", {"p", "abc de"}},
      {"p --where=\"1 ORDER BY id limit 0,500\" --host=h", {"p", "--where=1 ORDER BY id limit 0,500", "--host=h"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

TEST(ChildProcess, ReturnsTheExitStatusAndIsReaped) {
  {
    TChildProcess child;
    ASSERT_TRUE(child.Start(std::vector<AnsiString>{"sh", "-c", "exit 3"}));
    child.Wait();
    EXPECT_EQ(child.ExitCode(), 3);
    EXPECT_FALSE(child.Running());
  }
  {
    TChildProcess never_waited;
    ASSERT_TRUE(never_waited.Start("sh -c \"exit 0\""));
  }
  TChildProcess killed;
  ASSERT_TRUE(killed.Start("sh -c \"kill -9 $$\""));
  killed.Wait();
  EXPECT_EQ(killed.ExitCode(), 128 + 9);
  EXPECT_TRUE(NoZombiesWithin(std::chrono::seconds(30)));
}

TEST(ChildProcess, ArgumentsWithBlanksQuotesAndCzechReachTheChildIntact) {
  TChildProcess child;
  ASSERT_TRUE(child.Start("sh -c \"for a; do printf '[%s]' \\\"$a\\\"; done\" sh \"a b\" "
                          "\"say \\\"hi\\\"\" back\\slash \"kůň\"",
                          TChildOutput::Keep));
  child.Wait();
  EXPECT_EQ(child.Output(), AnsiToUtf8("[a b][say \"hi\"][back\\slash][kůň]"));  // raw UTF-8 bytes
}

TEST(ChildProcess, AMebibyteOnStandardErrorDoesNotBlockTheChild) {
  for (TChildOutput mode : {TChildOutput::Keep, TChildOutput::Discard}) {
    TChildProcess child;
    ASSERT_TRUE(child.Start("sh -c \"head -c 1048576 /dev/zero >&2; echo done\"", mode));
    ASSERT_TRUE(child.WaitFor(30000));  // a child that blocks never ends
    EXPECT_EQ(child.ExitCode(), 0);
    if (mode == TChildOutput::Keep) {
      EXPECT_EQ(child.ErrorOutput().size(), 1048576u);
      EXPECT_EQ(child.Output(), "done\n");
    } else {
      EXPECT_EQ(child.ErrorOutput(), "");
    }
  }
}

TEST(ChildProcess, StandardInputIsEmpty) {
  TChildProcess child;
  ASSERT_TRUE(child.Start("sh -c \"wc -c\"", TChildOutput::Keep));
  child.Wait();
  EXPECT_EQ(child.Output(), "0\n");
}

// A descriptor left inheritable here (as a client library leaves its
// server connection) reaches no child: a long-lived one would hold the
// connection open after this program dropped it.
TEST(ChildProcess, OnlyTheStandardDescriptorsReachTheChild) {
  const int leaked = open("/dev/null", O_RDONLY);
  ASSERT_GE(leaked, 3);
  const std::string fd = std::to_string(leaked);
  TChildProcess child;
  const std::string script = "test -e /proc/self/fd/" + fd + " && echo open; test -e /proc/self/fd/1 && echo 1";
  ASSERT_TRUE(child.Start({"sh", "-c", script}, TChildOutput::Keep, TChildGroup::Own));
  child.Wait();
  close(leaked);
  EXPECT_EQ(child.Output(), "1\n");
}

TEST(ChildProcess, WaitWithATimeOut) {
  TempFolder tmp;
  TChildProcess child;
  // Runs until told to end, however late this thread gets to its first wait.
  ASSERT_TRUE(child.Start({"sh", "-c", "while [ ! -e '" + tmp / "end" + "' ]; do sleep 0.01; done"}));
  EXPECT_FALSE(child.WaitFor(50));
  EXPECT_TRUE(child.Running());
  EXPECT_EQ(child.ExitCode(), -1);
  tmp.Write("end", "");
  EXPECT_TRUE(child.WaitFor(30000));
  EXPECT_EQ(child.ExitCode(), 0);
}

TEST(ChildProcess, TimersKeepFiringWhileAChildIsAwaitedWithPumping) {
  SetVirtualClock(false);
  TempFolder tmp;
  fifth_tick_file = tmp / "ticked";
  timer_ticks = 0;
  const auto start = std::chrono::steady_clock::now();
  UINT_PTR timer = SetTimer(0, 0, 100, Tick);
  TChildProcess child;
  // Ends once the timer has fired five times during the wait; fails after a minute.
  ASSERT_TRUE(child.Start({"sh", "-c", "i=0; while [ ! -e '" + fifth_tick_file +
                                           "' ]; do [ $i -lt 6000 ] || exit 1; i=$((i+1)); sleep 0.01; done"}));
  child.WaitPumping();
  const auto waited = std::chrono::steady_clock::now() - start;
  KillTimer(0, timer);
  EXPECT_EQ(child.ExitCode(), 0);
  EXPECT_GE(timer_ticks, 5);
  // No faster than its interval (one more for the clock's whole milliseconds).
  EXPECT_LE(timer_ticks, waited / std::chrono::milliseconds(100) + 1);
}

// Batch files: executable ones run as they are, a "#!" line picks the
// interpreter, any other goes through /bin/sh.
TEST(ChildProcess, BatchFilesRunDirectlyByTheirFirstLineOrThroughTheShell) {
  TempFolder tmp;
  const struct {
    const char* text;
    bool executable;
    int code;
  } cases[] = {
      {"exit $(( $# + 4 ))\n", false, 6},
      {"#!/bin/sh -e\r\nfalse\nexit 9\n", false, 1},       // "-e" reaches the interpreter
      {"#!/usr/bin/env python3\nimport sys; sys.exit(len(sys.argv) + 10)\n", false, 13},
      {"#!/bin/sh\nexit $(( $# + 20 ))\n", true, 22},
      {"", false, 0},
  };
  for (const auto& c : cases) {
    const fs::path batch = tmp.path() / "bck_uloz.bat";
    fs::remove(batch);
    std::ofstream(batch) << c.text;
    if (c.executable) fs::permissions(batch, fs::perms::owner_all);
    TChildProcess child;
    ASSERT_TRUE(child.Start("\"" + tmp.name() + "/bck_uloz.bat\" \"a b\" c")) << c.text;
    child.Wait();
    EXPECT_EQ(child.ExitCode(), c.code) << c.text;
  }
}

TEST(ChildProcess, ABareProgramNameIsFoundBesideOurProgramFirst) {
  fs::path beside = fs::read_symlink("/proc/self/exe").parent_path() /
                    ("vx_beside_" + std::to_string(getpid()));
  std::ofstream(beside) << "#!/bin/sh\nexit 42\n";
  fs::permissions(beside, fs::perms::owner_all);
  TChildProcess child;
  bool started = child.Start(beside.filename().string());
  child.Wait();
  fs::remove(beside);
  ASSERT_TRUE(started);
  EXPECT_EQ(child.ExitCode(), 42);
}

TEST(ChildProcess, AMissingProgramIsNotStarted) {
  TChildProcess child;
  EXPECT_FALSE(child.Start("surely-no-such-program-here x"));
  EXPECT_EQ(child.StartError(), ENOENT);
  EXPECT_FALSE(child.Running());
  EXPECT_EQ(child.ExitCode(), -1);
  EXPECT_FALSE(child.Start(""));
}

namespace {

// Whether a process is gone (or only a zombie no one has reaped yet) within the limit.
bool GoneWithin(pid_t pid, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const size_t close = line.rfind(')');
    if (close != std::string::npos && line[close + 2] == 'Z') return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

pid_t PidIn(const std::string& file) {
  for (int i = 0; i < 1500; ++i) {
    std::ifstream in(file);
    pid_t pid = 0;
    if (in >> pid && pid > 0) return pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}

// A child that leaves a grandchild running in the background and waits for it.
std::vector<AnsiString> Parent(const std::string& pidFile, const char* traps = "", const char* seconds = "60") {
  return {"sh", "-c", std::string(traps) + "sleep " + seconds + " & echo $! >'" + pidFile + "'; wait"};
}

}  // namespace

// A child in a group of its own: a stop reaches what it started, End kills
// what ignores the stop, and what it leaves running ends with it.
TEST(ChildProcess, AGroupOfItsOwnEndsWithTheChild) {
  TempFolder temp;
  {
    TChildProcess child;
    ASSERT_TRUE(child.Start(Parent(temp / "1"), TChildOutput::Discard, TChildGroup::Own));
    const pid_t grandchild = PidIn(temp / "1");
    ASSERT_GT(grandchild, 0);
    child.Terminate();
    child.Wait();
    EXPECT_TRUE(GoneWithin(grandchild, std::chrono::seconds(30)));
  }
  {
    TChildProcess child;
    ASSERT_TRUE(child.Start(Parent(temp / "2", "trap '' TERM; "), TChildOutput::Discard, TChildGroup::Own));
    const pid_t grandchild = PidIn(temp / "2");
    ASSERT_GT(grandchild, 0);
    child.End(200);
    EXPECT_EQ(child.ExitCode(), 128 + SIGKILL);
    EXPECT_TRUE(GoneWithin(grandchild, std::chrono::seconds(30)));
  }
  TChildProcess child;
  ASSERT_TRUE(child.Start({"sh", "-c", "sleep 60 & echo $! >'" + temp / "3" + "'"}, TChildOutput::Discard,
                          TChildGroup::Own));
  child.Wait();
  EXPECT_EQ(child.ExitCode(), 0);
  EXPECT_TRUE(GoneWithin(PidIn(temp / "3"), std::chrono::seconds(30)));
  EXPECT_TRUE(NoZombiesWithin(std::chrono::seconds(30)));
}

// A child that cannot start leaves no guardian behind (the check after each
// test finds any process left running).
TEST(ChildProcess, AGroupOfItsOwnThatCannotStartLeavesNothingRunning) {
  TChildProcess child;
  EXPECT_FALSE(child.Start(std::vector<AnsiString>{"surely-no-such-program-here"}, TChildOutput::Discard,
                           TChildGroup::Own));
  EXPECT_EQ(child.StartError(), ENOENT);
}

// Killed outright, the program leaves nothing it started running: the
// guardian ends it. The program is this test program again, running only a
// helper below: one group alone, or, with the guardian held, a group that
// ended before, then two groups at once of which the first ends (so the
// guardian serves groups after one it let go, and lets go the right one).
TEST(ChildProcess, AGroupOfItsOwnEndsWhenTheProgramIsKilled) {
  for (const char* helper : {"StartsAGroupAndIsKilled", "HoldsTheGuardianAndIsKilled"}) {
    SCOPED_TRACE(helper);
    TempFolder temp;
    const std::string pidFile = temp / "pid";
    setenv("VX_GROUP_PID_FILE", pidFile.c_str(), 1);
    TChildProcess program;
    ASSERT_TRUE(program.Start({"/proc/self/exe", "--gtest_also_run_disabled_tests",
                               std::string("--gtest_filter=ChildProcessHelper.DISABLED_") + helper}));
    program.Wait();
    unsetenv("VX_GROUP_PID_FILE");
    EXPECT_EQ(program.ExitCode(), 128 + SIGKILL);
    const pid_t grandchild = PidIn(pidFile);
    ASSERT_GT(grandchild, 0);
    EXPECT_TRUE(GoneWithin(grandchild, std::chrono::seconds(30)));
  }
}

TEST(ChildProcessHelper, DISABLED_StartsAGroupAndIsKilled) {
  const char* pidFile = getenv("VX_GROUP_PID_FILE");
  ASSERT_NE(pidFile, nullptr);
  TChildProcess child;
  ASSERT_TRUE(child.Start(Parent(pidFile, "", "600"), TChildOutput::Discard, TChildGroup::Own));
  ASSERT_GT(PidIn(pidFile), 0);
  raise(SIGKILL);
}

TEST(ChildProcessHelper, DISABLED_HoldsTheGuardianAndIsKilled) {
  const std::string pidFile = getenv("VX_GROUP_PID_FILE");
  const TGroupGuardianHold hold;
  TChildProcess earlier, ending, child;
  ASSERT_TRUE(earlier.Start({"sh", "-c", "exit 0"}, TChildOutput::Discard, TChildGroup::Own));
  earlier.Wait();
  ASSERT_TRUE(child.Start(Parent(pidFile, "", "600"), TChildOutput::Discard, TChildGroup::Own));
  ASSERT_TRUE(ending.Start(Parent(pidFile + ".2", "", "600"), TChildOutput::Discard, TChildGroup::Own));
  ASSERT_GT(PidIn(pidFile), 0);
  ending.End(200);
  raise(SIGKILL);
}

// Held, the guardian stays between groups; let go, it ends with the last one
// (the check after each test finds any process it leaves running).
TEST(ChildProcess, AHeldGuardianEndsWhenLetGo) {
  std::optional<TGroupGuardianHold> hold(std::in_place);
  TChildProcess child;
  ASSERT_TRUE(child.Start({"sh", "-c", "exit 3"}, TChildOutput::Discard, TChildGroup::Own));
  child.Wait();
  EXPECT_EQ(child.ExitCode(), 3);
  ASSERT_TRUE(child.Start(std::vector<AnsiString>{"sleep", "60"}, TChildOutput::Discard, TChildGroup::Own));
  hold.reset();
  EXPECT_TRUE(child.Running());
  child.End(200);
  EXPECT_TRUE(NoZombiesWithin(std::chrono::seconds(30)));
}
