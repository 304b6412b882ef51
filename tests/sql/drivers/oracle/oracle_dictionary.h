// The data dictionary of the Oracle client double: the views the driver's
// catalogue reads, which the double keeps in a file of its own beside the
// database and attaches as the schema SYS, and the sqlite3 script that
// lists a table there as the server would answer for it.
#pragma once

#include <cctype>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tests/sql/value_kinds/double_forms.h"

namespace oracle_test {

constexpr char kDictionary[] =
    "CREATE TABLE IF NOT EXISTS SYS.ALL_TAB_COLUMNS (OWNER VARCHAR2(30), TABLE_NAME VARCHAR2(30),"
    " COLUMN_NAME VARCHAR2(30), DATA_TYPE VARCHAR2(106), DATA_LENGTH NUMBER(10,0), DATA_PRECISION NUMBER(10,0),"
    " DATA_SCALE NUMBER(10,0), NULLABLE VARCHAR2(1), DATA_DEFAULT LONG, COLUMN_ID NUMBER(10,0));"
    "CREATE TABLE IF NOT EXISTS SYS.ALL_INDEXES (OWNER VARCHAR2(30), INDEX_NAME VARCHAR2(30),"
    " TABLE_OWNER VARCHAR2(30), TABLE_NAME VARCHAR2(30), UNIQUENESS VARCHAR2(9), GENERATED VARCHAR2(1));"
    "CREATE TABLE IF NOT EXISTS SYS.ALL_IND_COLUMNS (INDEX_OWNER VARCHAR2(30), INDEX_NAME VARCHAR2(30),"
    " TABLE_OWNER VARCHAR2(30), TABLE_NAME VARCHAR2(30), COLUMN_NAME VARCHAR2(30), COLUMN_POSITION NUMBER(10,0),"
    " DESCEND VARCHAR2(4));";

// The server keeps names in capitals.
inline std::string Upper(std::string name) {
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

// The script, for the sqlite3 tool on the double's database file, that
// lists table's columns (name and the server's type, in order) in the
// dictionary in place of what it listed, and, unless key is empty, the
// primary key on that column. A type without numbers (a NUMBER without
// precision) has neither precision nor scale; NUMBER(*,s) has its scale
// alone.
inline std::string DictionaryScript(const std::string& file, const std::string& table,
                                    const std::vector<std::pair<std::string, std::string>>& columns,
                                    const std::string& key) {
  const std::string name = Upper(table);
  std::string rows;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const std::string& type = columns[i].second;
    const value_kinds::TypeParts parts = value_kinds::PartsOf(type);
    int scale = 0;
    const bool scaleAlone = std::sscanf(type.c_str() + parts.name.size(), "(*,%d)", &scale) == 1;
    const std::string numbers = scaleAlone ? "NULL, " + std::to_string(scale)
                                : parts.size ? std::to_string(parts.size) + ", " + std::to_string(parts.scale)
                                             : "NULL, NULL";
    rows += std::string(i ? ", " : "") + "('', '" + name + "', '" + Upper(columns[i].first) + "', '" + parts.name +
            "', 22, " + numbers + ", 'Y', NULL, " + std::to_string(i + 1) + ")";
  }
  const std::string index = "'SYS_" + name + "'";
  return "ATTACH '" + file + "-sys' AS SYS;" + kDictionary + "DELETE FROM SYS.ALL_TAB_COLUMNS WHERE TABLE_NAME = '" +
         name + "'; DELETE FROM SYS.ALL_INDEXES WHERE TABLE_NAME = '" + name +
         "'; DELETE FROM SYS.ALL_IND_COLUMNS WHERE TABLE_NAME = '" + name +
         "'; INSERT INTO SYS.ALL_TAB_COLUMNS VALUES " + rows + ";" +
         (key.empty() ? ""
                      : "INSERT INTO ALL_INDEXES VALUES ('', " + index + ", '', '" + name +
                            "', 'UNIQUE', 'Y'); INSERT INTO ALL_IND_COLUMNS VALUES ('', " + index + ", '', '" + name +
                            "', '" + Upper(key) + "', 1, 'ASC');");
}

}  // namespace oracle_test
