// Every column type of PostgreSQL through every path (value_kinds/path_runner.h),
// on the program's own session (cp1250) and on a UTF-8 one, judged by psql.
#include <gtest/gtest.h>

#include "platform/rtl/text.h"
#include "tests/fixtures/postgresql/server.h"
#include "tests/sql/dataset/postgresql_session.h"
#include "tests/sql/value_kinds/edit_writer.h"
#include "tests/sql/value_kinds/postgresql_peer.h"

namespace {

using namespace value_kinds;

// On the program's own session every type; on a UTF-8 session, where only
// texts differ, the texts.
std::vector<Column> Columns(bool cp1250) {
  std::vector<Column> columns = PostgreSQLColumns();
  std::vector<Column> chosen;
  for (Column& column : columns) {
    if (column.kind != Kind::kText && !cp1250) continue;
    // The server refuses by name to send a text its client encoding has no
    // character for, and the whole result with it: such a value is no
    // value of a Windows-1250 session.
    if (cp1250 && column.kind == Kind::kText)
      std::erase_if(column.values,
                    [](const Value& v) { return v.text && AnsiToUtf8(Utf8ToAnsi(*v.text)) != *v.text; });
    chosen.push_back(std::move(column));
  }
  return chosen;
}

class PostgreSQLValueKindsTest : public ::testing::TestWithParam<bool> {
protected:
  void SetUp() override { UsePostgreSQLServer(connection, GetParam() ? "cp1250" : "UTF8"); }
  void TearDown() override { connection->Free(); }

  TZConnection* connection = new TZConnection(nullptr);
};

TEST_P(PostgreSQLValueKindsTest, EveryValueOfEveryTypeComesBackUnchanged) {
  PostgreSQLPeer peer(connection, GetParam());
  PathRunner runner(peer);
  int number = 0;
  const std::string prefix = GetParam() ? "vk_w" : "vk_u";
  for (const Column& column : Columns(GetParam())) runner.Run(prefix + std::to_string(number++), column);
  std::string drop;
  for (int n = 0; n < number; ++n) drop += "DROP TABLE " + prefix + std::to_string(n) + ", " + prefix + std::to_string(n) + "_k; ";
  peer.Client(drop);
}

// Every value written over another by parameter, cached-result updater and
// field edit, and appended as a new row, judged by psql.
TEST_P(PostgreSQLValueKindsTest, EveryValueWrittenIsStoredExactly) {
  PostgreSQLPeer peer(connection, GetParam());
  WriteSweep sweep(peer);
  int number = 0, judged = 0;
  const std::string prefix = GetParam() ? "wk_w" : "wk_u";
  for (const Column& column : Columns(GetParam())) judged += sweep.Run(prefix + std::to_string(number++), column);
  EXPECT_GT(judged, 0);
}

INSTANTIATE_TEST_SUITE_P(Sessions, PostgreSQLValueKindsTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Cp1250" : "Utf8"; });

}  // namespace
