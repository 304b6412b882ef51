// The kept client (a shell standing for a database's client): each script
// gets its own output, and a client that ends at a script (as mariadb does
// at a failing statement) is started again for the next, which still runs.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/client_session.h"

namespace {

TEST(ClientSession, EachScriptGetsItsOwnOutputAndOneThatEndsTheClientLosesNoOther) {
  ClientSession shell({"sh"}, "", [](const std::string& text) { return "echo " + text; });
  EXPECT_EQ(shell.Run("echo a; echo b >&2"), "a\nb\n");
  EXPECT_EQ(shell.Run("echo c"), "c\n");
  EXPECT_EQ(shell.Run("echo d; exit 3; echo never"), "d\n");
  EXPECT_EQ(shell.Run("echo e"), "e\n");
}

}  // namespace
