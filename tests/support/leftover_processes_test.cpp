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
#include "tests/support/shell_runner.h"

namespace {

// Whether the process of that number runs this command, within ten seconds.
bool GoneWithin(const std::string& pid, const std::string& command) {
  for (int look = 0; look < 200; ++look) {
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

}  // namespace
