// The row-identity oracle: generated tables (with or without a key, the key
// selected or not, rows repeated, rows equal under their collation, rows
// told apart only by a TEXT, BLOB, BIT, DECIMAL or ON UPDATE column) and, on
// each, an edit or a delete of row k reached forwards or backwards, in a random update,
// where and cached mode. The command-line client reads every column of every
// row back: exactly row k changed (or is gone), or the change is refused by
// name and the table is as it was; which of the two is decided beforehand
// from what the row condition can tell apart. A fixed sample runs by
// default; VX_ROW_ORACLE_TABLES and VX_ROW_ORACLE_SEED ask for another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>

#include "platform/rtl/format.h"
#include "sql/core/dbc/generic_resolver.h"
#include "tests/fixtures/mariadb/client_session.h"
#include "tests/sql/dataset/mysql_fixture.h"
#include "tests/sql/dataset/row_lines.h"

namespace {

// A kind of column and the few values it takes, so that rows collide.
struct ColumnKind {
  const char* type;
  std::vector<const char*> values;  // SQL literals
  // The server sets it on every change of its row.
  bool onUpdate = false;
};

const ColumnKind kKinds[] = {
    {"VARCHAR(5) COLLATE utf8mb4_general_ci", {"'a'", "'A'", "'b'"}},
    {"VARCHAR(5) COLLATE utf8mb4_bin", {"'a'", "'a '", "NULL"}},
    {"TEXT", {"'one'", "'two'"}},
    {"BLOB", {"X'01'", "X'0100'", "NULL"}},
    {"BIT(3)", {"b'001'", "b'100'"}},
    {"INT", {"1", "2"}},
    // Two values a double cannot tell apart.
    {"DECIMAL(40,30)", {"1.000000000000000000000000000001", "1.000000000000000000000000000002", "NULL"}},
    {"TIMESTAMP NOT NULL DEFAULT '2001-01-01' ON UPDATE CURRENT_TIMESTAMP", {"'2001-01-01'", "'2002-02-02'"},
     true},
};

struct Table {
  std::vector<int> kinds;  // per column c1..cn; the INT n and the key come apart
  bool keyed = false, keySelected = false;
  std::vector<std::vector<int>> rows;  // value indices per column, then n
  std::vector<int> n;
};

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  return fields;
}

int EnvNumber(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::atoi(text) : fallback;
}

class MySQLRowOracleTest : public MySQLDatasetTest {
protected:
  void TearDown() override {
    if (!name.empty()) client.Run("DROP TABLE IF EXISTS " + name + ";");
    MySQLDatasetTest::TearDown();
  }

  std::mt19937 random{static_cast<unsigned>(EnvNumber("VX_ROW_ORACLE_SEED", 20261214))};
  int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }

  Table Generate() {
    Table t;
    const int columns = 1 + Pick(3);
    for (int i = 0; i < columns; ++i) t.kinds.push_back(Pick(static_cast<int>(std::size(kKinds))));
    t.keyed = Pick(3) == 0;
    t.keySelected = t.keyed && Pick(2) == 0;
    const int rows = 2 + Pick(3);
    for (int r = 0; r < rows; ++r) {
      std::vector<int> row;
      for (int kind : t.kinds) row.push_back(Pick(static_cast<int>(kKinds[kind].values.size())));
      // Often a copy of an earlier row, or one differing in a single column.
      if (r > 0 && Pick(2) == 0) {
        row = t.rows[Pick(r)];
        if (Pick(2) == 0) {
          const int c = Pick(columns);
          row[c] = (row[c] + 1) % static_cast<int>(kKinds[t.kinds[c]].values.size());
        }
      }
      t.rows.push_back(row);
      t.n.push_back(Pick(2));
    }
    return t;
  }

  static std::string Name(int c) { return "c" + std::to_string(c + 1); }

  // Each table under a name of its own (ro<i>), so that no listing of an
  // earlier one is in the way.
  void Create(const Table& t) {
    std::string sql = "DROP TABLE IF EXISTS " + name + "; CREATE TABLE " + name + " (";
    if (t.keyed) sql += "id INT PRIMARY KEY, ";
    for (std::size_t c = 0; c < t.kinds.size(); ++c) sql += Name(static_cast<int>(c)) + " " + kKinds[t.kinds[c]].type + ", ";
    sql += "n INT) CHARACTER SET utf8mb4; INSERT INTO " + name + " VALUES ";
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
      sql += r ? ",(" : "(";
      if (t.keyed) sql += std::to_string(r + 1) + ",";
      for (std::size_t c = 0; c < t.kinds.size(); ++c) sql += std::string(kKinds[t.kinds[c]].values[t.rows[r][c]]) + ",";
      sql += std::to_string(t.n[r]) + ")";
    }
    client.Run(sql + ";");
  }
  std::vector<std::string> Rows(const Table& t) {
    return Lines(client.Run("SELECT " + Judged(t) + " FROM " + name + " ORDER BY " + Order(t) + ";"));
  }

  MariaDbClientSession client{MariaDbServer::Get(), "kalmir"};
  std::string name;

  // Every column of ro, an ON UPDATE one as NEW once the server changed it.
  static std::string Judged(const Table& t) {
    std::vector<std::string> columns;
    if (t.keyed) columns.push_back("HEX(CAST(id AS BINARY))");
    for (std::size_t c = 0; c < t.kinds.size(); ++c) {
      const std::string hex = "HEX(CAST(" + Name(static_cast<int>(c)) + " AS BINARY))";
      columns.push_back(kKinds[t.kinds[c]].onUpdate ? "IF(" + Name(static_cast<int>(c)) + " > '2020-01-01', 'NEW', " +
                                                          hex + ")"
                                                    : hex);
    }
    columns.push_back("HEX(CAST(n AS BINARY))");
    std::string list;
    for (const std::string& column : columns) list += (list.empty() ? "" : ",") + column;
    return list;
  }
  // Rows in the order the query shows them: by the bytes of every column.
  static std::string Order(const Table& t) { return Judged(t); }

  // Whether the row condition can tell row k (of the rows as judged, in
  // the query's order) apart: by the key it selects, or by the columns it
  // compares when no other row has row k's values in them; rows equal in
  // every column of the table are one.
  static bool Identifiable(const Table& t, const std::vector<std::string>& rows, std::size_t k) {
    if (t.keySelected) return true;  // the row condition, or among its columns
    std::vector<bool> compared(1 + t.kinds.size() + t.keyed, true);
    if (t.keyed) compared[0] = false;
    bool coversTable = !t.keyed;
    for (std::size_t c = 0; c < t.kinds.size(); ++c)
      if (kKinds[t.kinds[c]].onUpdate) compared[c + t.keyed] = false, coversTable = false;
    const std::vector<std::string> row = Fields(rows[k]);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (r == k) continue;
      const std::vector<std::string> other = Fields(rows[r]);
      bool same = true;
      for (std::size_t f = 0; f < row.size(); ++f) same = same && (!compared[f] || row[f] == other[f]);
      if (same && !(coversTable && other == row)) return false;
    }
    return true;
  }
};

TEST_F(MySQLRowOracleTest, AnEditOrDeleteOfRowKReachesRowKOrIsRefusedByName) {
  const int tables = EnvNumber("VX_ROW_ORACLE_TABLES", 60);
  int operations = 0, refusals = 0;
  for (int i = 0; i < tables; ++i) {
    const Table t = Generate();
    name = "ro" + std::to_string(i);
    for (int op = 0; op < 4; ++op) {
      const std::size_t k = static_cast<std::size_t>(Pick(static_cast<int>(t.rows.size())));
      const bool edit = Pick(2) == 0, cached = Pick(2) == 0, backwards = Pick(2) == 0;
      const TZUpdateMode update = Pick(2) ? umUpdateAll : umUpdateChanged;
      const TZWhereMode where = Pick(2) ? wmWhereAll : wmWhereKeyOnly;
      Create(t);
      SCOPED_TRACE(Format("table %d: %s; row %d, %s, %s, update %d, where %d, cached %d",
                          {i, client.Run("SHOW CREATE TABLE " + name + ";"), int(k + 1), edit ? "edit" : "delete",
                           backwards ? "backwards" : "forwards", int(update), int(where), int(cached)}));
      const std::vector<std::string> before = Rows(t);
      ASSERT_EQ(before.size(), t.rows.size());

      std::string select = t.keySelected ? "id, " : "";
      for (std::size_t c = 0; c < t.kinds.size(); ++c) select += Name(static_cast<int>(c)) + ", ";
      query->SetUpdateMode(update);
      query->SetWhereMode(where);
      Open("SELECT " + select + "n FROM " + name + " ORDER BY " + Order(t));
      query->SetCachedUpdates(cached);
      ReachRow(query, k, t.rows.size(), backwards);
      const std::string error = ApplyAndClose(query, cached, ChangeCurrentRow(query, edit));
      ++operations;

      std::vector<std::string> expected = before;
      if (Identifiable(t, before, k)) {
        EXPECT_EQ(error, "");
        if (edit) {
          std::vector<std::string> fields = Fields(expected[k]);
          fields.back() = Hex("99");
          for (std::size_t c = 0; c < t.kinds.size(); ++c)
            if (kKinds[t.kinds[c]].onUpdate) fields[c + t.keyed] = "NEW";
          std::string line;
          for (const std::string& field : fields) line += (line.empty() ? "" : "\t") + field;
          expected[k] = line;
        } else {
          expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(k));
        }
      } else {
        ++refusals;
        EXPECT_NE(error.find("nothing was changed"), std::string::npos) << error;
      }
      std::vector<std::string> after = Rows(t);
      std::sort(after.begin(), after.end());
      std::sort(expected.begin(), expected.end());
      ASSERT_EQ(after, expected) << error;
    }
    client.Run("DROP TABLE " + name + ";");
    name.clear();
  }
  std::printf("row-identity oracle: %d tables, %d operations, %d refused by name\n", tables, operations, refusals);
}

}  // namespace
