// No process outlives the test that started it. Every process a test program
// starts, and every process those start in turn, inherits a mark in its
// environment naming the test program's process; a marked process still
// running when a test ends was left behind by it (a parent that ended
// without ending its children leaves them to init, where they would run on
// unseen). The check names each in a failure of that test and kills it.
//
// A process started with an environment of its own (env -i) carries no mark
// and is not seen; a server meant to outlive the test program (a fixture
// started by hand) is started without the mark on purpose (StartUnmarked).
#pragma once

#include <string>

#include <gtest/gtest.h>

// Puts this process's mark into its environment, for the processes it starts
// from now on. Called once, before any thread starts.
void MarkStartedProcesses();

// Runs a shell command whose processes are meant to outlive the test
// program; its exit status as std::system gives it.
int StartUnmarked(const std::string& command);

// Fails the test that ends with marked processes still running after a
// grace period (a process told to end may take a moment), and kills them.
class LeftoverProcessCheck : public ::testing::EmptyTestEventListener {
public:
  void OnTestEnd(const ::testing::TestInfo& test) override;
};
