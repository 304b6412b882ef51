// The check for processes left behind, on a program whose tests leave some:
// a test that leaves a running process fails and names it, the process does
// not outlive the program, and a process that has ended or ends within the
// grace fails nothing.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "tests/support/build_paths.h"
#include "tests/support/leftover_processes.h"
#include "tests/support/shell_runner.h"

namespace {

// Whether the process of that number no longer runs this command, within
// that many looks 50 ms apart.
bool GoneWithin(const std::string& pid, const std::string& command, int looks = 200) {
  for (int look = 0; look < looks; ++look) {
    const ShellResult cmdline = RunShell("tr '\\0' ' ' </proc/" + pid + "/cmdline 2>/dev/null");
    if (cmdline.output.find(command) == std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(LeftoverProcesses, ATestFailsByTheProcessesItLeftRunningAndNoneOutlivesIt) {
  const struct {
    const char* test;
    const char* left;  // the command the failure names; null when the test passes
  } cases[] = {
      {"Nothing", nullptr},
      {"AChildThatHasEnded", nullptr},
      {"AChildEndingWithinTheGrace", nullptr},
      {"ARunningChild", "sleep 1001"},
      {"AnOrphan", "sleep 1002"},
  };
  const std::string probe = BinaryDir() + "/tests/support/leftover_probe";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.test);
    const ShellResult run = RunShell("'" + probe + "' --gtest_filter=Leaves." + c.test + " 2>&1");
    if (!c.left) {
      EXPECT_EQ(run.status, 0) << run.output;
      continue;
    }
    EXPECT_EQ(run.status, 1) << run.output;
    std::smatch named;
    ASSERT_TRUE(std::regex_search(run.output, named,
                                  std::regex("left 1 process running, now killed:\n  ([0-9]+): " +
                                             std::string(c.left))))
        << run.output;
    EXPECT_NE(run.output.find("[  FAILED  ] Leaves." + std::string(c.test)), std::string::npos) << run.output;
    EXPECT_TRUE(GoneWithin(named[1], c.left));
  }
}

// Processes that are not this program's, started while it runs: the check
// neither kills them nor waits for them. A look costs milliseconds; the
// grace it would wait out for an unsure process is five seconds.
TEST(LeftoverProcesses, OthersProcessesAreLeftAloneAndNotWaitedFor) {
  const struct {
    const char* what;
    const char* command;
    const char* runs;
  } cases[] = {
      {"another test program's", "VX_TEST_PROCESS=999.1 sleep 1003", "sleep 1003"},
      {"one with no environment, from elsewhere", "setsid env -i sleep 1004", "sleep 1004"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ShellResult started = RunShell(std::string(c.command) + " >/dev/null 2>&1 & echo $!");
    ASSERT_EQ(started.status, 0);
    const std::string pid = started.output.substr(0, started.output.find('\n'));
    const auto before = std::chrono::steady_clock::now();
    LeftoverProcessCheck().OnTestEnd(*::testing::UnitTest::GetInstance()->current_test_info());
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(2500));
    EXPECT_FALSE(GoneWithin(pid, c.runs, 1)) << "the check ended " << c.command;
    RunShell("kill " + pid);
    EXPECT_TRUE(GoneWithin(pid, c.runs));
  }
}

}  // namespace
