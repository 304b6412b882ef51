// The SQLite dialect of the row-identity oracle (row_oracle.h), judged by
// the sqlite3 tool whichever driver posts: columns whose collation takes
// letter case or trailing blanks as equal, moments equal as days though
// written apart, a column without a type holding one value in three storage
// classes, bytes, doubles a last bit apart, NULLs. Each value is judged by
// its storage class and bytes (a double by its exact parts).
#pragma once

#include <string>

#include "tests/sql/drivers/row_oracle.h"

namespace row_oracle {

inline Dialect SQLiteRowDialect(std::function<std::string(const std::string&)> client) {
  const std::string bytes = "typeof($) || ':' || hex($)";
  Dialect dialect;
  dialect.kinds = {
      // A TEXT or BLOB is a stream, which a row condition may leave out.
      {"TEXT COLLATE NOCASE", {"'a'", "'A'", "'b'"}, {0, 0, 0}, bytes},
      {"TEXT COLLATE RTRIM", {"'a'", "'a '", "NULL"}, {0, 0, 0}, bytes},
      {"VARCHAR(5) COLLATE NOCASE", {"'a'", "'A'", "'b'"}, {0, 0, 1}, bytes},
      {"VARCHAR(5)", {"'a'", "'a '", "'b'"}, {}, bytes},
      {"BLOB", {"X'01'", "X'0100'", "NULL"}, {0, 0, 0}, bytes},
      // Without a type: one text in three storage classes, which read alike.
      {"", {"1", "'1'", "X'31'"}, {0, 0, 0}, bytes},
      {"DOUBLE", {"0.1", "0.3", "0.30000000000000004", "NULL"}, {}, "typeof($) || ':' || printf('%!.17g', $)"},
      {"DATETIME", {"'2001-01-01 10:00:00'", "'2001-01-01 10:00:00.000'", "'2001-01-02 10:00:00'"}, {0, 0, 1}, bytes},
      {"INTEGER", {"1", "2"}, {}, bytes},
  };
  dialect.keyType = "INTEGER";
  dialect.plainJudge = "$";
  dialect.create = [](const std::string& table, const std::string& columns) {
    return "DROP TABLE IF EXISTS " + table + "; CREATE TABLE " + table + " (" + columns + ");\n";
  };
  dialect.drop = [](const std::string& table) { return "DROP TABLE IF EXISTS " + table + ";"; };
  dialect.client = std::move(client);
  return dialect;
}

}  // namespace row_oracle
