// A connection in auto-commit has no transaction of its own to end: its
// Commit and Rollback are refused by name, never reported as done.
#pragma once

#include <gtest/gtest.h>

#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"

template <typename Connection>
void ExpectCommitAndRollbackRefusedInAutoCommit(Connection& connection) {
  for (const bool commit : {true, false}) {
    try {
      commit ? connection->Commit() : connection->Rollback();
      ADD_FAILURE() << "reported as done: " << (commit ? "commit" : "rollback");
    } catch (const EZSQLException& e) {
      EXPECT_EQ(e.Message(), commit ? SZCommitInAutoCommit : SZRollbackInAutoCommit);
    }
  }
}
