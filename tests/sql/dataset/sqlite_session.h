// The component connection of the dataset tests on a SQLite file, set up as
// the program sets one up, and the test's file the sqlite3 tool reads.
#pragma once

#include "sql/dataset/connection.h"
#include "tests/sql/drivers/sqlite/sqlite_test_support.h"

class SQLiteSessionTest : public sqlite_test::SQLiteTest {
protected:
  void SetUp() override {
    RegisterSQLiteDriver();
    connection->SetProtocol("sqlite-3");
    connection->SetDatabase(DatabasePath());
  }
  void TearDown() override { connection->Free(); }

  TZConnection* connection = new TZConnection(nullptr);
};
