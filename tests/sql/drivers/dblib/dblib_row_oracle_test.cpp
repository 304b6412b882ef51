// The row-identity oracle (row_oracle.h) on the DB-Library driver against
// the TDS responder, in both server flavours, judged by the sqlite3 tool on
// the file the responder keeps the test's database in: texts with letter
// case and trailing blanks, a national text, text and image streams,
// varbinary bytes, a decimal of 30 places, money, a float a last bit apart,
// a real, datetimes a hundredth of a second apart, NULLs. Each value is
// judged by its storage class and bytes (a float by every digit). The
// responder compares texts as SQLite does, exactly: unlike a server, it
// takes neither letter case nor trailing blanks as equal.
#include <gtest/gtest.h>

#include "sql/dataset/connection.h"
#include "tests/sql/drivers/dblib/dblib_dataset_test.h"
#include "tests/sql/drivers/dblib/dblib_test_support.h"
#include "tests/sql/drivers/row_oracle.h"

namespace {

// The session makes each table, as the responder keeps an exact number as
// text only in a table it made itself; the tool fills it.
row_oracle::Dialect ResponderRowDialect(TZConnection* connection, std::function<std::string(const std::string&)> tool) {
  const std::string stored = "typeof($) || ':' || hex($)";
  const std::string floating = "typeof($) || ':' || printf('%!.17g', $)";
  row_oracle::Dialect dialect;
  dialect.kinds = {
      {"varchar(5)", {"'a'", "'A'", "'a '", "NULL"}, {}, stored},
      // An á the tool stores in UTF-8, whatever the program's own text.
      {"nvarchar(5)", {"'a'", "CAST(X'C3A1' AS TEXT)"}, {}, stored},
      {"char(5)", {"'a'", "'b'"}, {}, stored},
      // A text, an image or bytes, which the driver takes as a stream, is
      // one a row condition may leave out.
      {"text", {"'one'", "'two'"}, {0, 0}, stored},
      {"image", {"X'01'", "X'0100'", "NULL"}, {0, 0, 0}, stored},
      {"varbinary(4)", {"X'01'", "X'0100'", "NULL"}, {0, 0, 0}, stored},
      {"decimal(38,30)", {"'1.000000000000000000000000000001'", "'1.000000000000000000000000000002'", "NULL"}},
      {"money", {"'1.0001'", "'1.0002'"}},
      {"float", {"0.1", "0.30000000000000004", "NULL"}, {}, floating},
      // A real holds a float: the store keeps the double of it.
      {"real", {"0.10000000149011612", "0.5"}, {}, floating},
      {"datetime", {"'2001-01-01 10:00:00.000'", "'2001-01-01 10:00:00.010'", "NULL"}},
      {"int", {"1", "2"}},
  };
  // An "integer" key would be the responder's identity column.
  dialect.keyType = "int";
  dialect.plainJudge = "$";
  dialect.create = [connection](const std::string& table, const std::string& columns) {
    Ref<IZStatement> statement = connection->DbcConnection()->CreateStatement();
    statement->ExecuteUpdate("drop table if exists " + table);
    statement->ExecuteUpdate("create table " + table + " (" + columns + ")");
    return std::string();
  };
  dialect.drop = [](const std::string& table) { return "DROP TABLE IF EXISTS " + table + ";"; };
  dialect.client = std::move(tool);
  return dialect;
}

class DBLibRowOracle : public dblib_test::DBLibDatasetTest {
protected:
  void SetUp() override {
    DBLibDatasetTest::SetUp();
    // The responder makes the database's file on the first connection.
    connection->Connect();
  }

  row_oracle::Dialect RowDialect() {
    return ResponderRowDialect(connection, [this](const std::string& script) { return Sqlite(script); });
  }
};

TEST_P(DBLibRowOracle, AnEditOrDeleteOfRowKReachesRowKOrIsRefusedByName) {
  const row_oracle::Dialect dialect = RowDialect();
  const row_oracle::Counts counts = row_oracle::RowOracle(dialect, connection, "ro").Run(10);
  EXPECT_GT(counts.changed, 0);
  EXPECT_GT(counts.refused, 0);
}

// Without an isolation level the session keeps no transaction of its own.
TEST_P(DBLibRowOracle, InATransactionAPostReachingTwoRowsIsUndoneAloneAndRefusedByName) {
  connection->SetTransactIsolationLevel(tiReadCommitted);
  row_oracle::ExpectPostUndoneAloneInTransaction(RowDialect(), connection, "rt");
}

INSTANTIATE_TEST_SUITE_P(Flavours, DBLibRowOracle, testing::Values("mssql", "sybase"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
