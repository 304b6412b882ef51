// The row-identity oracle (row_oracle.h) on the PostgreSQL driver, on the
// program's Windows-1250 session, judged by psql.
#include <gtest/gtest.h>

#include "tests/sql/dataset/postgresql_session.h"
#include "tests/sql/drivers/postgresql/postgresql_row_dialect.h"

namespace {

TEST(PostgreSQLRowOracle, AnEditOrDeleteOfRowKReachesRowKOrIsRefusedByName) {
  const PostgreSQLServer& server = PostgreSQLServer::Get();
  const row_oracle::Dialect dialect =
      row_oracle::PostgreSQLRowDialect([&server](const std::string& script) { return server.Psql(script); });
  TZConnection* connection = new TZConnection(nullptr);
  UsePostgreSQLServer(connection, "cp1250");
  const row_oracle::Counts counts = row_oracle::RowOracle(dialect, connection, "pg_ro").Run(8);
  connection->Free();
  EXPECT_GT(counts.changed, 0);
  EXPECT_GT(counts.refused, 0);
}

}  // namespace
