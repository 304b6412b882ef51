// The main of every test program: GoogleTest's own, with the check that no
// process a test started outlives it (leftover_processes.h).

#include <gtest/gtest.h>

#include "tests/support/leftover_processes.h"

int main(int argc, char** argv) {
  MarkStartedProcesses();
  ::testing::InitGoogleTest(&argc, argv);
  // Appended after the result printer, it hears of a test's end first, so a
  // failure it adds is printed with the test.
  ::testing::UnitTest::GetInstance()->listeners().Append(new LeftoverProcessCheck);
  return RUN_ALL_TESTS();
}
