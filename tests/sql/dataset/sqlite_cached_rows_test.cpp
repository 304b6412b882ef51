// The cached rows of a SQLite result, judged by the sqlite3 tool: a flag
// column refuses a fraction by name, and a refused value stays refused when
// a longer text further on makes the cache lay its columns out again.
#include <gtest/gtest.h>

#include <string>

#include "sql/core/dbc/cached_result_set.h"
#include "sql/core/sql_exception.h"
#include "tests/sql/dataset/error_of.h"
#include "tests/sql/dataset/flag_fractions.h"
#include "tests/sql/drivers/sqlite/sqlite_test_support.h"

namespace {

class SQLiteCachedRowsTest : public sqlite_test::SQLiteTest {
protected:
  // A cached result of the statement, its rows read only as far as a move needs.
  Ref<IZCachedResultSet> Cached(const AnsiString& sql) {
    connection_ = Connect();
    Ref<IZStatement> statement = connection_->CreateStatement();
    statement->SetResultSetConcurrency(rcUpdatable);
    auto rows = Query<IZCachedResultSet>(statement->ExecuteQuery(sql));
    if (!rows) ADD_FAILURE() << "the result is not cached";
    return rows;
  }

  Ref<IZSQLiteConnection> connection_;
};

TEST_F(SQLiteCachedRowsTest, AFlagRefusesAFractionByNameAndTakesAWholeNumber) {
  Tool("CREATE TABLE fl (id INTEGER PRIMARY KEY, b BOOLEAN); INSERT INTO fl VALUES (1, 0);");
  Ref<IZCachedResultSet> rows = Cached("SELECT id, b FROM fl");
  ASSERT_TRUE(rows);
  ASSERT_TRUE(rows->Next());
  ASSERT_EQ(rows->GetMetadata()->GetColumnType(2), stBoolean);
  ExpectFlagRefusesFractions(*rows, 2, "b", [&] { return std::string(Tool("SELECT b FROM fl")); }, "0");
  // A whole number is a flag: nonzero is true.
  rows->UpdateDouble(2, 2.0);
  rows->UpdateRow();
  EXPECT_TRUE(rows->GetBoolean(2));
  EXPECT_EQ(Tool("SELECT b FROM fl"), "Y");
}

// Row 3's text is longer than the cache's column, or is kept as a stream
// (9,000 characters): either lays out again the rows read before it, as
// the result reads its rows on opening.
const char* const kRelaid[] = {"'ccccccccccccccccccccccccccccccc'", "printf('%.9000c', 'c')"};

TEST_F(SQLiteCachedRowsTest, ARefusedValueStaysRefusedWhenTheRowsAreLaidOutAgain) {
  for (const char* longer : kRelaid) {
    SCOPED_TRACE(longer);
    Tool(std::string("DROP TABLE IF EXISTS rr; CREATE TABLE rr (id INTEGER PRIMARY KEY, t VARCHAR(2), b BOOLEAN);"
                     " INSERT INTO rr VALUES (1, 'a', 2), (2, 'b', 1), (3, ") + longer + ", 0);");
    Ref<IZCachedResultSet> rows = Cached("SELECT id, t, b FROM rr ORDER BY id");
    ASSERT_TRUE(rows);
    ASSERT_TRUE(rows->Next());
    const std::string refusal = "The value '2' of column b is not a Boolean";
    EXPECT_EQ(ErrorOf<EZSQLException>([&] { rows->IsNull(3); }), refusal);
    EXPECT_EQ(ErrorOf<EZSQLException>([&] { rows->GetBoolean(3); }), refusal);
    EXPECT_EQ(rows->GetString(2), "a");
    // Every column is written back: the refused value refuses the post, and
    // the row keeps what it holds.
    EXPECT_EQ(ErrorOf<EZSQLException>([&] {
                rows->UpdateString(2, "z");
                rows->UpdateRow();
              }),
              refusal);
    EXPECT_EQ(Tool("SELECT id, t, quote(b) FROM rr WHERE id = 1"), "1|a|2");
  }
}

}  // namespace
