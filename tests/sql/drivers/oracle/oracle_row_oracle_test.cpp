// The row-identity oracle (row_oracle.h) on the Oracle driver against the
// client double, judged by the sqlite3 tool on the double's file: texts
// with and without trailing blanks, letter case, CLOB and BLOB streams,
// RAW bytes, a NUMBER of 30 places, a NUMBER without precision, a
// NUMBER(10,2) the driver reads as a double, TIMESTAMPs a microsecond
// apart, DATEs a second apart, NULLs. Texts and bytes are judged by their
// bytes. The double compares as SQLite does: exactly, and a CHAR unpadded;
// it describes no binary floating-point type, so no float is tried here.
#include <gtest/gtest.h>

#include <utility>

#include "sql/dataset/connection.h"
#include "tests/sql/drivers/oracle/oracle_dictionary.h"
#include "tests/sql/drivers/oracle/oracle_dataset_test.h"
#include "tests/sql/drivers/oracle/oracle_test_support.h"
#include "tests/sql/drivers/row_oracle.h"
#include "tests/sql/value_kinds/sqlite_file_peer.h"

namespace {

// Exact numbers are declared as the double's file keeps them
// (value_kinds::StoredType), moments in the form it keeps a timestamp in.
row_oracle::Dialect OracleRowDialect(const std::string& file) {
  const std::string bytes = "hex($)";
  row_oracle::Dialect dialect;
  dialect.kinds = {
      {"VARCHAR2(5)", {"'a'", "'A'", "'a '", "NULL"}, {}, bytes},
      {"CHAR(5)", {"'a'", "'a '", "'b'"}, {}, bytes},
      // A CLOB, BLOB or RAW is a stream, which a row condition may leave out.
      {"CLOB", {"'one'", "'two'"}, {0, 0}, bytes},
      {"BLOB", {"X'01'", "X'0100'", "NULL"}, {0, 0, 0}, bytes},
      {"RAW(4)", {"X'01'", "X'0100'", "NULL"}, {0, 0, 0}, bytes},
      {"NUMBER TEXT(38,30) COLLATE decimal",
       {"'1.000000000000000000000000000001'", "'1.000000000000000000000000000002'", "NULL"}},
      {"NUMBER TEXT COLLATE decimal", {"'0.1'", "'0.30000000000000004'", "NULL"}},
      {"NUMBER TEXT(10,2) COLLATE decimal", {"'0.1'", "'0.2'"}},
      {"TIMESTAMP", {"'2001-01-01 10:00:00.000000000'", "'2001-01-01 10:00:00.000001000'", "NULL"}},
      {"DATE", {"'2001-01-01 10:00:00.000000000'", "'2001-01-01 10:00:01.000000000'"}},
      {"NUMBER(10,0)", {"1", "2"}},
  };
  dialect.keyType = "NUMBER(10,0)";
  dialect.plainJudge = "$";
  dialect.create = [file](const std::string& table, const std::string& columns) {
    std::vector<std::pair<std::string, std::string>> listed;
    std::string key;
    for (const row_oracle::ListedColumn& column : row_oracle::ListedColumns(columns)) {
      listed.emplace_back(column.name, value_kinds::ServerType(column.type));
      if (column.key) key = column.name;
    }
    return oracle_test::DictionaryScript(file, table, listed, key) + "DROP TABLE IF EXISTS " + table +
           "; CREATE TABLE " + table + " (" + columns + ");\n";
  };
  dialect.drop = [](const std::string& table) { return "DROP TABLE IF EXISTS " + table + ";"; };
  dialect.client = value_kinds::SQLiteFileTool(file);
  return dialect;
}

class OracleRowOracle : public oracle_test::OracleDatasetTest {};

TEST_F(OracleRowOracle, AnEditOrDeleteOfRowKReachesRowKOrIsRefusedByName) {
  const row_oracle::Dialect dialect = OracleRowDialect(DatabasePath());
  const row_oracle::Counts counts = row_oracle::RowOracle(dialect, connection, "ro").Run(10);
  EXPECT_GT(counts.changed, 0);
  EXPECT_GT(counts.refused, 0);
}

TEST_F(OracleRowOracle, InATransactionAPostReachingTwoRowsIsUndoneAloneAndRefusedByName) {
  row_oracle::ExpectPostUndoneAloneInTransaction(OracleRowDialect(DatabasePath()), connection, "rt");
}

}  // namespace
