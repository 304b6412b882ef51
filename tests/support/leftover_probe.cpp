// Tests that leave processes behind, or not, for the check of
// leftover_processes.h to judge; leftover_processes_test.cpp runs them one
// by one and reads the verdicts.

#include <gtest/gtest.h>
#include <spawn.h>

#include <cstdlib>

extern char** environ;

namespace {

// Starts the command through the shell and does not wait for it.
void StartAndForget(const char* command) {
  pid_t pid = 0;
  const char* argv[] = {"sh", "-c", command, nullptr};
  ASSERT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
}

TEST(Leaves, Nothing) {}

TEST(Leaves, AChildThatHasEnded) { StartAndForget("exit 0"); }

TEST(Leaves, AChildEndingWithinTheGrace) { StartAndForget("exec sleep 1"); }

TEST(Leaves, ARunningChild) { StartAndForget("exec sleep 1001"); }

TEST(Leaves, AnOrphan) { ASSERT_EQ(std::system("sleep 1002 >/dev/null 2>&1 &"), 0); }

}  // namespace
