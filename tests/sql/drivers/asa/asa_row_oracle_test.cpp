// The row-identity oracle (row_oracle.h) on the ASA driver against the
// client double, judged by the sqlite3 tool on the double's file: texts the
// server compares without regard to letter case or trailing blanks (as the
// file's columns then do), a CHAR, LONG VARCHAR and LONG BINARY streams,
// VARBINARY bytes, a DECIMAL of 30 places, a DOUBLE a last bit apart,
// TIMESTAMPs a microsecond apart, NULLs. Texts and bytes are judged by
// their bytes, a double by every digit.
#include <gtest/gtest.h>

#include <utility>

#include "sql/dataset/connection.h"
#include "tests/sql/drivers/asa/asa_catalogue.h"
#include "tests/sql/drivers/asa/asa_dataset_test.h"
#include "tests/sql/drivers/asa/asa_test_support.h"
#include "tests/sql/drivers/row_oracle.h"
#include "tests/sql/value_kinds/sqlite_file_peer.h"

namespace {

// An exact number is declared as the double's file keeps it
// (value_kinds::StoredType), a moment in the form it keeps a timestamp in.
row_oracle::Dialect ASARowDialect(const std::string& file) {
  const std::string bytes = "hex($)";
  row_oracle::Dialect dialect;
  dialect.kinds = {
      {"VARCHAR(5) COLLATE NOCASE", {"'a'", "'A'", "'b'"}, {0, 0, 1}, bytes},
      {"VARCHAR(5) COLLATE RTRIM", {"'a'", "'a '", "NULL"}, {0, 0, 1}, bytes},
      {"CHAR(5)", {"'a'", "'b'"}, {}, bytes},
      // A long text or long binary is a stream, which a row condition may
      // leave out.
      {"LONG VARCHAR", {"'one'", "'two'"}, {0, 0}, bytes},
      {"LONG BINARY", {"X'01'", "X'0100'", "NULL"}, {0, 0, 0}, bytes},
      {"VARBINARY(4)", {"X'01'", "X'0100'", "NULL"}, {}, bytes},
      {"DECIMAL TEXT(38,30) COLLATE decimal",
       {"'1.000000000000000000000000000001'", "'1.000000000000000000000000000002'", "NULL"}},
      {"DOUBLE", {"0.1", "0.30000000000000004", "NULL"}, {}, "printf('%!.17g', $)"},
      {"TIMESTAMP", {"'2001-01-01 10:00:00.000000'", "'2001-01-01 10:00:00.000001'", "NULL"}},
      {"INTEGER", {"1", "2"}},
  };
  dialect.keyType = "INTEGER";
  dialect.plainJudge = "$";
  dialect.create = [](const std::string& table, const std::string& columns) {
    std::vector<std::pair<std::string, value_kinds::TypeParts>> listed;
    std::string key;
    for (const row_oracle::ListedColumn& column : row_oracle::ListedColumns(columns)) {
      listed.emplace_back(column.name, value_kinds::PartsOf(value_kinds::ServerType(column.type)));
      if (column.key) key = column.name;
    }
    return asa_test::CatalogueScript(table, listed, key) + "DROP TABLE IF EXISTS " + table + "; CREATE TABLE " +
           table + " (" + columns + ");\n";
  };
  dialect.drop = [](const std::string& table) { return "DROP TABLE IF EXISTS " + table + ";"; };
  dialect.client = value_kinds::SQLiteFileTool(file);
  return dialect;
}

class ASARowOracle : public asa_test::ASADatasetTest {
protected:
  row_oracle::Dialect RowDialect() const { return ASARowDialect(asa_test::DoubleDir() + "/" + database_ + ".db"); }
};

TEST_F(ASARowOracle, AnEditOrDeleteOfRowKReachesRowKOrIsRefusedByName) {
  const row_oracle::Dialect dialect = RowDialect();
  const row_oracle::Counts counts = row_oracle::RowOracle(dialect, connection, "ro").Run(10);
  EXPECT_GT(counts.changed, 0);
  EXPECT_GT(counts.refused, 0);
}

TEST_F(ASARowOracle, InATransactionAPostReachingTwoRowsIsUndoneAloneAndRefusedByName) {
  row_oracle::ExpectPostUndoneAloneInTransaction(RowDialect(), connection, "rt");
}

}  // namespace
