// The row-identity oracle (row_oracle.h) on the SQLite driver, judged by
// the sqlite3 tool on the same file.
#include <gtest/gtest.h>

#include "tests/sql/dataset/sqlite_session.h"
#include "tests/sql/drivers/sqlite/sqlite_row_dialect.h"

namespace {

class SQLiteRowOracle : public SQLiteSessionTest {};

TEST_F(SQLiteRowOracle, AnEditOrDeleteOfRowKReachesRowKOrIsRefusedByName) {
  const row_oracle::Dialect dialect =
      row_oracle::SQLiteRowDialect([this](const std::string& script) { return ToolOutput(script); });
  const row_oracle::Counts counts = row_oracle::RowOracle(dialect, connection, "ro").Run(15);
  EXPECT_GT(counts.changed, 0);
  EXPECT_GT(counts.refused, 0);
}

}  // namespace
