// Every column type the SQLite driver tells apart through every path
// (value_kinds/path_runner.h), judged by the sqlite3 tool. The driver keeps
// text as the bytes it is given, so the tool's UTF-8 comes back as it went.
#include <gtest/gtest.h>

#include "tests/sql/drivers/sqlite/sqlite_test_support.h"
#include "tests/sql/value_kinds/sqlite_peer.h"

namespace {

using namespace value_kinds;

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
  for (const Column& column : SQLiteColumns()) runner.Run("vk" + std::to_string(number++), column);
}

}  // namespace
