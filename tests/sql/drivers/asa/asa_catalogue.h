// The catalogue of the ASA client double: the tables it answers the
// server's catalogue procedures from (they belong to no owner, as the
// double's file has none), and the sqlite3 script that lists a table there
// as the server would answer for it.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/sql/value_kinds/double_forms.h"

namespace asa_test {

constexpr char kCatalogue[] =
    "CREATE TABLE IF NOT EXISTS sp_jdbc_columns (TABLE_SCHEM VARCHAR(128), TABLE_NAME VARCHAR(128),"
    " COLUMN_NAME VARCHAR(128), TYPE_NAME VARCHAR(40), COLUMN_SIZE INTEGER, BUFFER_LENGTH INTEGER,"
    " DECIMAL_DIGITS INTEGER, NUM_PREC_RADIX SMALLINT, REMARKS VARCHAR(100), COLUMN_DEF LONG VARCHAR,"
    " SQL_DATA_TYPE SMALLINT, SQL_DATETIME_SUB SMALLINT, CHAR_OCTET_LENGTH INTEGER, ORDINAL_POSITION INTEGER,"
    " IS_NULLABLE VARCHAR(3), NULLABLE SMALLINT);"
    "CREATE TABLE IF NOT EXISTS sp_jdbc_primarykey (TABLE_SCHEM VARCHAR(128), TABLE_NAME VARCHAR(128),"
    " COLUMN_NAME VARCHAR(128), KEY_SEQ SMALLINT, PK_NAME VARCHAR(128));"
    "CREATE TABLE IF NOT EXISTS SYSTABLE (table_id INTEGER, table_name VARCHAR(128), creator VARCHAR(128));"
    "CREATE TABLE IF NOT EXISTS SYSCOLUMN (table_id INTEGER, column_id INTEGER, column_name VARCHAR(128),"
    " column_type CHAR(1), nulls CHAR(1));";

// The type code a catalogue row gives a column type: an unsigned one as
// the next wider type.
inline int CatalogueType(const std::string& name) {
  static const std::map<std::string, int> codes = {
      {"TINYINT", -6}, {"SMALLINT", 5},   {"INTEGER", 4},  {"BIGINT", -5},        {"UNSIGNED BIGINT", -5}, {"DECIMAL", 3},
      {"NUMERIC", 2},  {"DOUBLE", 8},     {"DATE", 91},    {"TIME", 92},          {"TIMESTAMP", 93},
      {"VARCHAR", 12}, {"CHAR", 1},       {"LONG VARCHAR", -1}, {"VARBINARY", -3}, {"LONG BINARY", -4},
      {"UNSIGNED SMALLINT", 4}, {"UNSIGNED INT", -5}};
  return codes.at(name);
}

// The script, for the sqlite3 tool on the double's database file, that
// lists table's columns (name and the server's type, in order) in the
// catalogue in place of what it listed, and, unless key is empty, the
// primary key on that column.
inline std::string CatalogueScript(const std::string& table,
                                   const std::vector<std::pair<std::string, value_kinds::TypeParts>>& columns,
                                   const std::string& key) {
  std::string rows;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const value_kinds::TypeParts& type = columns[i].second;
    rows += std::string(i ? ", " : "") + "(NULL, '" + table + "', '" + columns[i].first + "', '" + type.name + "', " +
            std::to_string(type.size) + ", NULL, " + std::to_string(type.scale) + ", 10, NULL, NULL, " +
            std::to_string(CatalogueType(type.name)) + ", NULL, NULL, " + std::to_string(i + 1) + ", 'YES', 1)";
  }
  return std::string(kCatalogue) + "DELETE FROM sp_jdbc_columns WHERE TABLE_NAME = '" + table +
         "'; DELETE FROM sp_jdbc_primarykey WHERE TABLE_NAME = '" + table + "'; INSERT INTO sp_jdbc_columns VALUES " +
         rows + ";" +
         (key.empty() ? "" : "INSERT INTO sp_jdbc_primarykey VALUES (NULL, '" + table + "', '" + key + "', 1, 'pk');");
}

}  // namespace asa_test
