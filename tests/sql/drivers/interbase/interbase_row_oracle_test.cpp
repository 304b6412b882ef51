// The row-identity oracle (row_oracle.h) on the Interbase/Firebird driver,
// on the fixture's server in the program's WIN1250 session, judged by
// isql-fb: a collation that ignores case and accents, a VARCHAR compared
// with its trailing blanks padded away, blobs of text and of bytes, a
// NUMERIC, a double, a time stamp a ten-thousandth apart, NULLs. Texts are
// judged as they are, blanks included, blobs by length and hash.
#include <gtest/gtest.h>

#include "tests/sql/drivers/interbase/firebird_session.h"
#include "tests/sql/drivers/row_oracle.h"

namespace {

row_oracle::Dialect FirebirdRowDialect() {
  const std::string text = "CAST($ AS VARCHAR(20) CHARACTER SET UTF8)";
  const std::string blob = "(OCTET_LENGTH($) || ':' || HASH($))";
  row_oracle::Dialect dialect;
  dialect.kinds = {
      {"VARCHAR(5) CHARACTER SET UTF8 COLLATE UNICODE_CI_AI", {"'a'", "'A'", "_UTF8 'á'", "'b'"}, {0, 0, 0, 1}, text},
      {"VARCHAR(5) CHARACTER SET UTF8", {"'a'", "'a '", "NULL"}, {0, 0, 1}, text},
      {"CHAR(5) CHARACTER SET UTF8", {"'a'", "'b'"}, {}, text},
      {"BLOB SUB_TYPE TEXT CHARACTER SET UTF8", {"'one'", "'two'"}, {0, 0}, blob},
      {"BLOB SUB_TYPE 0", {"X'01'", "X'0100'", "NULL"}, {0, 0, 1}, blob},
      {"NUMERIC(18,4)", {"1.0001", "1.0002"}},
      {"DOUBLE PRECISION", {"0.1", "0.2", "NULL"}},
      {"TIMESTAMP", {"'2001-01-01 10:00:00.0001'", "'2001-01-01 10:00:00'", "NULL"}},
      {"INTEGER", {"1", "2"}},
  };
  dialect.keyType = "INTEGER";
  dialect.plainJudge = "CAST($ AS VARCHAR(60))";
  dialect.create = [](const std::string& table, const std::string& columns) {
    return "RECREATE TABLE " + table + " (" + columns + ");\nCOMMIT;\n";
  };
  // A table the session has used is in use until the session ends: its
  // DROP would wait for it.
  dialect.drop = [](const std::string&) { return std::string(); };
  dialect.client = [](const std::string& script) { return interbase_test::ServerIsql(script); };
  return dialect;
}

TEST(FirebirdRowOracle, AnEditOrDeleteOfRowKReachesRowKOrIsRefusedByName) {
  TZConnection* connection = interbase_test::OpenSession("WIN1250");
  const row_oracle::Dialect dialect = FirebirdRowDialect();
  row_oracle::RowOracle oracle(dialect, connection, "RO");
  const row_oracle::Counts counts = oracle.Run(10);
  connection->Free();
  std::string drops;
  for (const std::string& table : oracle.Tables(counts.tables)) drops += "DROP TABLE " + table + ";\n";
  dialect.client(drops);
  EXPECT_GT(counts.changed, 0);
  EXPECT_GT(counts.refused, 0);
}

}  // namespace
