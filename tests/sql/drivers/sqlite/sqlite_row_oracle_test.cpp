// The row-identity oracle (row_oracle.h) on the SQLite driver, judged by
// the sqlite3 tool on the same file, and the rows it cannot generate: a flag
// stored in the forms other programs write, a table made again under an open
// connection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/sql/dataset/owned_query.h"
#include "tests/sql/dataset/sqlite_session.h"
#include "tests/sql/drivers/sqlite/sqlite_row_dialect.h"

namespace {

class SQLiteRowOracle : public SQLiteSessionTest {
protected:
  // Changes row k (from 0) of select as the oracle does; the refusal, "" when taken.
  std::string ChangeRow(const std::string& select, std::size_t k, std::size_t rows, bool edit, bool cached) {
    OwnedQuery query = NewUpdateAllQuery(connection);
    query->SQL().Add(select.c_str());
    query->Open();
    query->SetCachedUpdates(cached);
    ReachRow(query.get(), k, rows, false);
    return ApplyAndClose(query.get(), cached, ChangeCurrentRow(query.get(), edit));
  }
};

TEST_F(SQLiteRowOracle, AnEditOrDeleteOfRowKReachesRowKOrIsRefusedByName) {
  row_oracle::Dialect dialect =
      row_oracle::SQLiteRowDialect([this](const std::string& script) { return ToolOutput(script); });
  // A flag as sqlite3 and other programs store it (1, a word) and as the
  // driver writes it ('Y'): values of one class read alike.
  dialect.kinds.push_back({"BOOLEAN", {"1", "'Y'", "'true'", "0", "'N'", "NULL"}, {0, 0, 0, 1, 1, 2},
                           "typeof($) || ':' || hex($)"});
  const row_oracle::Counts counts = row_oracle::RowOracle(dialect, connection, "ro").Run(15);
  EXPECT_GT(counts.changed, 0);
  EXPECT_GT(counts.refused, 0);
}

// A keyless table's flag is looked up by the flag its stored value reads as,
// whatever the form: each row is found alone, its flag left as stored; two
// rows that differ only in how their flag is stored are refused by name.
TEST_F(SQLiteRowOracle, AFlagIsFoundByTheValueItIsStoredAs) {
  const std::vector<std::string> stored = {"1", "0", "'Y'", "'N'", "'true'", "'no'", "NULL"};
  std::string values;
  for (std::size_t i = 0; i < stored.size(); ++i) values += "(" + stored[i] + ", " + std::to_string(i) + "), ";
  values += "(1, 7), ('Y', 7)";
  const std::size_t rows = stored.size() + 2;
  Tool("CREATE TABLE fl (f BOOLEAN, n INTEGER);");
  const std::string fill = "DELETE FROM fl; INSERT INTO fl VALUES " + values + ";";
  const std::string judge = "SELECT typeof(f) || ':' || quote(f) || '|' || n FROM fl ORDER BY rowid;";
  for (const bool edit : {true, false})
    for (const bool cached : {false, true})
      for (std::size_t k = 0; k < rows; ++k) {
        SCOPED_TRACE(std::to_string(k) + (edit ? " edit" : " delete") + (cached ? " cached" : ""));
        Tool(fill);
        std::vector<std::string> expected = Lines(Tool(judge));
        const std::string error = ChangeRow("SELECT f, n FROM fl ORDER BY n, rowid", k, rows, edit, cached);
        if (k < stored.size()) {
          EXPECT_EQ(error, "");
          if (edit) expected[k] = expected[k].substr(0, expected[k].find('|')) + "|99";
          else expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(k));
        } else {
          EXPECT_NE(error.find("2 rows of fl match the row by f, n"), std::string::npos) << error;
        }
        EXPECT_EQ(Lines(Tool(judge)), expected);
      }
}

// A table sqlite3 makes again with other columns, types and key while the
// connection stays open is edited as it is now: the listings kept from
// before (a text column, a key) are not used for it.
TEST_F(SQLiteRowOracle, ATableMadeAgainUnderAnOpenConnectionIsEditedAsItIsNow) {
  for (const char* select : {"SELECT * FROM again ORDER BY a", "SELECT id, a, n FROM again ORDER BY a"}) {
    SCOPED_TRACE(select);
    Tool("DROP TABLE IF EXISTS again; CREATE TABLE again (id INTEGER PRIMARY KEY, a VARCHAR(5), n INTEGER);"
         " INSERT INTO again VALUES (1, 'x', 0);");
    EXPECT_EQ(ChangeRow(select, 0, 1, true, false), "");
    Tool("DROP TABLE again; CREATE TABLE again (id INTEGER, a INTEGER, n INTEGER);"
         " INSERT INTO again VALUES (1, 1, 0), (1, 2, 0);");
    EXPECT_EQ(ChangeRow(select, 1, 2, true, false), "");
    EXPECT_EQ(Tool("SELECT id || '|' || typeof(a) || ':' || a || '|' || n FROM again ORDER BY a;"),
              "1|integer:1|0\n1|integer:2|99");
  }
}

}  // namespace
