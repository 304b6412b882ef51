// Every column type the SQLite driver tells apart through every path
// (value_kinds/path_runner.h), judged by the sqlite3 tool. The driver keeps
// text as the bytes it is given, so the tool's UTF-8 comes back as it went.
#include <gtest/gtest.h>

#include "tests/sql/drivers/sqlite/sqlite_test_support.h"
#include "tests/sql/value_kinds/sqlite_peer.h"

namespace {

using namespace value_kinds;

std::vector<Column> Columns() {
  const Day first{1000, 1, 1}, last{9999, 12, 31};
  std::vector<Column> columns = {
      Integers("SMALLINT", 16, false),
      // INTEGER and INT read as 32-bit fields; a wider value is refused by
      // name (see the driver's own tests).
      Integers("INTEGER", 32, false),
      Integers("BIGINT", 64, false),
      Floats<float>("FLOAT"),
      Floats<double>("DOUBLE"),
      Floats<double>("REAL"),
      Dates("DATE", first, last),
      Stamps("DATETIME", first, last, 3),
      Stamps("TIMESTAMP", first, last, 6),
      Times("TIME", 3),
      Texts("VARCHAR(20)", 20),
      Texts("CHAR(8)", 8),
      Texts("TEXT", 60, TextLength::kLong),
      Bytes("BLOB", 0),
  };
  // The library keeps a text whole whatever length its type declares.
  for (Column& column : columns) {
    if (column.kind != Kind::kText) continue;
    column.outside.clear();
    column.values.insert(column.values.end() - 1, {"longer than declared", std::string(70, 'z')});
  }
  return columns;
}

class SQLiteValueKindsTest : public sqlite_test::SQLiteTest {
protected:
  void SetUp() override {
    RegisterSQLiteDriver();
    connection->SetProtocol("sqlite-3");
    connection->SetDatabase(DatabasePath());
  }
  void TearDown() override { connection->Free(); }

  TZConnection* connection = new TZConnection(nullptr);
};

TEST_F(SQLiteValueKindsTest, EveryValueOfEveryTypeComesBackUnchanged) {
  SQLitePeer peer(connection, [this](const std::string& script) { return ToolOutput(script); });
  PathRunner runner(peer);
  int number = 0;
  for (const Column& column : Columns()) runner.Run("vk" + std::to_string(number++), column);
}

}  // namespace
