// SQLite statements and result sets on a real file, checked with the sqlite3
// tool: updates, the emulated parameters and their literals, Czech text,
// binary values, updatable results with generated row ids, column types and
// widths, and the errors of bad SQL.

#include "tests/sql/drivers/sqlite/sqlite_test_support.h"

#include "platform/rtl/format.h"
#include "platform/rtl/streams.h"
#include "sql/core/dbc/blobs.h"
#include "sql/core/dbc/cached_result_set.h"
#include "sql/core/dbc/generic_resolver.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"
#include "tests/sql/drivers/equal_rows.h"
#include "tests/sql/drivers/named_refusals.h"

namespace sqlite_test {
namespace {

// Runs each statement through the driver, then asks the separate sqlite3 tool what the table
// holds, so a mistake in the driver's own reading cannot hide one in its writing. The fixture
// makes the table people before it connects; a test then takes statements from the shared
// connection, moves through their results and compares values, types or the log. Refusals are
// caught as EZSQLException and compared by their text, mostly followed by a look at the table to
// show that nothing was changed. Updatable results need their concurrency set before the query is
// run.
class SQLiteStatements : public SQLiteTest {
protected:
  // The declared types matter to the tests: INTEGER PRIMARY KEY makes id the row id, so SQLite
  // numbers rows that leave it out; VARCHAR(5) is a length SQLite does not enforce; REAL turns a
  // stored 7 into 7.0.
  void SetUp() override {
    Tool("CREATE TABLE people (id INTEGER PRIMARY KEY, name VARCHAR(5), born DATE, note TEXT, photo BLOB,"
         " ok BOOLEAN, score REAL);");
    connection = Connect();
  }
  Ref<IZSQLiteConnection> connection;
};

// Execute answers false for a statement without rows, whose count then comes from GetUpdateCount,
// and true for a query, whose rows come from GetResultSet.
TEST_F(SQLiteStatements, ExecuteTellsRowsFromChanges) {
  Ref<IZStatement> statement = connection->CreateStatement();
  EXPECT_FALSE(statement->Execute("INSERT INTO people (name) VALUES ('a')"));
  EXPECT_EQ(statement->GetUpdateCount(), 1);
  // Copies the single row there is, so one change is counted; the table then holds two rows, which
  // is why the UPDATE below counts 2.
  EXPECT_EQ(statement->ExecuteUpdate("INSERT INTO people (name) SELECT name FROM people"), 1);
  EXPECT_FALSE(statement->Execute("UPDATE people SET ok = 'Y'"));
  EXPECT_EQ(statement->GetUpdateCount(), 2);
  EXPECT_EQ(Tool("SELECT count(*) FROM people WHERE ok = 'Y';"), "2");

  EXPECT_TRUE(statement->Execute("SELECT name FROM people ORDER BY id"));
  Ref<IZResultSet> rows = statement->GetResultSet();
  ASSERT_TRUE(rows);
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->GetString(1), "a");
  EXPECT_TRUE(rows->Next());
  EXPECT_FALSE(rows->Next());
  // Every result scrolls.
  EXPECT_TRUE(rows->First());
  EXPECT_EQ(rows->GetType(), rtScrollInsensitive);
}

TEST_F(SQLiteStatements, UnclosedStatementsAndResultsAreFreed) {
  Tool("INSERT INTO people (name) VALUES ('a');");
  // Whatever still holds the connection shows as a count above the one taken before any statement
  // was made.
  auto references = [&] { return dynamic_cast<TInterfacedObject&>(*connection).RefCount(); };
  const int before = references();

  Ref<IZStatement> statement = connection->CreateStatement();
  ASSERT_TRUE(statement->Execute("SELECT name FROM people"));
  // Dropped without a Close and with its result never asked for; the count must still fall back.
  statement = nullptr;
  EXPECT_EQ(references(), before);

  // A result still held keeps its statement until it goes too.
  statement = connection->CreateStatement();
  statement->SetResultSetConcurrency(rcUpdatable);
  Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT id, name FROM people");
  statement = nullptr;
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->GetString(2), "a");
  // UpdateString changes only the row held in memory; UpdateRow is what writes it to the table.
  rows->UpdateString(2, "b");
  rows->UpdateRow();
  EXPECT_EQ(Tool("SELECT name FROM people;"), "b");
  rows = nullptr;
  EXPECT_EQ(references(), before);
}

// The statement is a temporary that goes at the end of this line, so the result must live without
// it. With no row to look at, the types can come only from the declarations.
TEST_F(SQLiteStatements, AnEmptyResultStillDescribesItsColumns) {
  Ref<IZResultSet> rows = connection->CreateStatement()->ExecuteQuery("SELECT id, name FROM people");
  EXPECT_FALSE(rows->Next());
  Ref<IZResultSetMetadata> metadata = rows->GetMetadata();
  ASSERT_EQ(metadata->GetColumnCount(), 2);
  EXPECT_EQ(metadata->GetColumnLabel(2), "name");
  EXPECT_EQ(metadata->GetColumnType(1), stLong);
  EXPECT_EQ(metadata->GetColumnType(2), stString);
}

TEST_F(SQLiteStatements, EachColumnIsTypedByItsOwnDeclaredType) {
  Tool("INSERT INTO people VALUES (1, 'x', '2024-02-29', 'n', NULL, 'T', 2.5);");
  // An expression such as id + 1 has no declared type and is typed as a string, although its value
  // is an integer; the other four follow their declarations, in the order of the select list.
  Ref<IZResultSet> rows =
      connection->CreateStatement()->ExecuteQuery("SELECT id + 1 AS plus, born, score, ok, note FROM people");
  Ref<IZResultSetMetadata> metadata = rows->GetMetadata();
  const TZSQLType expected[] = {stString, stDate, stDouble, stBoolean, stAsciiStream};
  // Columns count from 1 and the array from 0, hence i - 1.
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(metadata->GetColumnType(i), expected[i - 1]) << i;
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->GetString(1), "2");
  EXPECT_EQ(rows->GetDate(2), EncodeDate(2024, 2, 29));
  EXPECT_DOUBLE_EQ(rows->GetDouble(3), 2.5);
  // The stored form here is 'T', another spelling of true than the 'Y' the driver writes.
  EXPECT_TRUE(rows->GetBoolean(4));
  EXPECT_EQ(rows->GetString(5), "n");
}

TEST_F(SQLiteStatements, LongTextsReadWholeWhateverTheDeclaredLength) {
  const std::string longText(300, 'x');
  const std::string hugeText(100000, 'h');
  Tool("INSERT INTO people (id, name, note) VALUES (1, '" + longText + "', '" + hugeText + "');"
       "INSERT INTO people (id, name, note) VALUES (2, 'ab', 'cd');");
  // Joining a text, even an empty one, makes an expression, which loses the declared type. So note
  // || '' is not a stream because of its TEXT declaration, but because of the 100000 characters
  // found in it.
  Ref<IZResultSet> rows = connection->CreateStatement()->ExecuteQuery(
      "SELECT name, name || 'y' AS expr, note || '' AS huge FROM people ORDER BY id");
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->GetString(1), longText);
  EXPECT_EQ(rows->GetString(2), longText + "y");
  EXPECT_EQ(rows->GetString(3), hugeText);
  // Too wide for fixed rows: a stream, so the short rows stay small.
  EXPECT_EQ(rows->GetMetadata()->GetColumnType(3), stAsciiStream);
  // The short row comes after the long one, so any length carried over from the first row would
  // show here.
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->GetString(1), "ab");
  EXPECT_EQ(rows->GetString(3), "cd");
}

TEST_F(SQLiteStatements, ParametersBecomeLiteralsOfTheirType) {
  Ref<IZPreparedStatement> insert = connection->PrepareStatement(
      "INSERT INTO people (name, born, note, photo, ok, score) VALUES (?, ?, ?, ?, ?, ?)");
  // The quote inside the text has to be escaped in the literal, or the text would end after the O.
  insert->SetString(1, "O'Ne");
  insert->SetDate(2, EncodeDate(2001, 12, 24));
  insert->SetUnicodeString(3, u"wide");
  // The length 3 is given because the middle byte is zero; without it the text would end after the
  // a. The tool shows all three bytes as 610062.
  TStringStream photo(AnsiString("a\0b", 3));
  insert->SetBinaryStream(4, &photo);
  insert->SetBoolean(5, false);
  insert->SetDouble(6, 0.25);
  EXPECT_EQ(insert->ExecuteUpdatePrepared(), 1);
  EXPECT_EQ(Tool("SELECT name, born, note, hex(photo), ok, score FROM people;"), "O'Ne|2001-12-24|wide|610062|N|0.25");

  // Starts the second row with no value left from the first. The next four calls are four ways to
  // give no value: SetNull, an empty variant, a blob with nothing in it and a null stream. Each
  // must arrive as NULL.
  insert->ClearParameters();
  insert->SetNull(1, stString);
  insert->SetValue(2, TZVariant());
  insert->SetBlob(3, stAsciiStream, MakeRef<TZAbstractBlob>());
  insert->SetBinaryStream(4, nullptr);
  insert->SetBoolean(5, true);
  insert->SetInt(6, 7);
  EXPECT_EQ(insert->ExecuteUpdatePrepared(), 1);
  // quote() writes NULL as a word, where plain output would look the same as an empty text. The 7
  // set as an integer comes back as 7.0 because score is REAL.
  EXPECT_EQ(Tool("SELECT quote(name), quote(born), quote(note), quote(photo), ok, score FROM people WHERE id = 2;"),
            "NULL|NULL|NULL|NULL|Y|7.0");

  Ref<IZResultSet> rows = connection->CreateStatement()->ExecuteQuery("SELECT photo FROM people WHERE id = 1");
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->GetBlob(1)->GetString(), AnsiString("a\0b", 3));
}

TEST_F(SQLiteStatements, CzechTextIsStoredInTheSystemsCodePage) {
  const AnsiString czech = "Žluťoučký kůň";
  Ref<IZPreparedStatement> insert = connection->PrepareStatement("INSERT INTO people (note) VALUES (?)");
  insert->SetString(1, czech);
  insert->ExecuteUpdatePrepared();
  // Compared as hex, so the tool's own handling of text plays no part. There are 13 bytes for 13
  // characters, one each; UTF-8 would need two for every accented letter.
  EXPECT_EQ(Tool("SELECT hex(note) FROM people;"), "8E6C759D6F75E86BFD206BF9F2");
  Ref<IZResultSet> rows = connection->CreateStatement()->ExecuteQuery("SELECT note FROM people");
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->GetString(1), czech);
}

// The library keeps any 64-bit integer whatever the declared type: one the
// column's type cannot hold is refused by name, never read as 0 or cut.
TEST_F(SQLiteStatements, AnIntegerBeyondItsTypeIsRefusedByName) {
  // Each value is too large for its column's type: 70000 is above 32767 and 300 above 255. The
  // first is 2^53 + 1, which a double cannot hold, so a refusal that went through a double would
  // name another number.
  Tool("CREATE TABLE wide (i INT, s SMALLINT, b TINYINT);"
       "INSERT INTO wide VALUES (9007199254740993, 70000, 300);");
  const struct {
    const char* column;
    const char* refusal;
  } cases[] = {{"i", "The value '9007199254740993' of column i is not a 32-bit integer that a field can hold"},
               {"s", "The value '70000' of column s is not a 16-bit integer that a field can hold"},
               {"b", "The value '300' of column b is not an 8-bit integer that a field can hold"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    try {
      Ref<IZResultSet> rows =
          connection->CreateStatement()->ExecuteQuery(AnsiString("SELECT ") + c.column + " FROM wide");
      // The query, this step and the reading all stand in the try, so the refusal may come from
      // whichever meets the value first; only its text is fixed.
      rows->Next();
      ADD_FAILURE() << "read as " << rows->GetLong(1);
    } catch (const EZSQLException& e) {
      EXPECT_EQ(e.Message(), c.refusal);
    }
  }
}

TEST_F(SQLiteStatements, NotANumberAndTheInfinitiesAreRefusedByName) {
  named_refusals::ExpectNonFiniteNumbersRefused(connection.get(), "people", "score");
  // A count of zero shows that no row was posted, not even one with score left as NULL.
  EXPECT_EQ(Tool("SELECT count(*) FROM people;"), "0");
}

TEST_F(SQLiteStatements, ADateParameterWithATimeOfDayIsRefusedByName) {
  named_refusals::ExpectDateWithTimeRefused(connection.get(), "people", "born");
  // group_concat joins all the dates that are not NULL, so a second stored date would show here as
  // well as a wrong one.
  EXPECT_EQ(Tool("SELECT group_concat(born) FROM people;"), "2024-02-29");
}

TEST_F(SQLiteStatements, WideTextOutsideTheCodePageIsRefusedByName) {
  named_refusals::ExpectCzechWrittenCyrillicRefused(connection.get(), "people", "note");
  // Each note is turned into hex before joining, so the comparison is of stored bytes, and any
  // further note would lengthen the result.
  EXPECT_EQ(Tool("SELECT group_concat(hex(note)) FROM people;"), named_refusals::kCzechHex);
}

// With 41 as the largest id, SQLite gives the next row 42.
TEST_F(SQLiteStatements, AnInsertedRowGetsTheRowIdTheLibraryGaveIt) {
  Tool("INSERT INTO people (id, name) VALUES (41, 'old');");
  Ref<IZStatement> statement = connection->CreateStatement();
  statement->SetResultSetConcurrency(rcUpdatable);
  Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT id, name FROM people");
  // Nullable although it is the key: the row below is posted with its id left unset.
  EXPECT_EQ(rows->GetMetadata()->IsNullable(1), ntNullable);
  rows->MoveToInsertRow();
  rows->UpdateString(2, "new");
  rows->InsertRow();
  // The new id must be in the row in memory without running the query again. The edit that follows
  // relies on it, since the row is found again by its id.
  EXPECT_EQ(rows->GetLong(1), 42);
  EXPECT_EQ(Tool("SELECT id FROM people WHERE name = 'new';"), "42");

  rows->UpdateString(2, "newer");
  rows->UpdateRow();
  EXPECT_EQ(Tool("SELECT name FROM people WHERE id = 42;"), "newer");
}

// A text longer than its column's slot, written into a cached row, stays
// whole when later rows widen the column and when one makes it a stream.
TEST_F(SQLiteStatements, ALongTextInACachedRowOutlivesTheColumnsWidening) {
  const std::string longText(300, 'l');
  // The lengths 1, 100 and 9000 are stepped so that the first row is read and edited while the
  // column is narrow, the second widens it and the third turns it into a stream.
  Tool("INSERT INTO people (id, name) VALUES (1, 'a'), (2, '" + std::string(100, 'w') + "'), (3, '" +
       std::string(9000, 's') + "');");
  Ref<IZStatement> statement = connection->CreateStatement();
  statement->SetResultSetConcurrency(rcUpdatable);
  Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT id, name FROM people ORDER BY id");
  ASSERT_TRUE(rows->Next());
  rows->UpdateString(2, longText);
  rows->UpdateRow();
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->GetString(2), std::string(100, 'w'));
  // Goes back to the edited row after the first widening; the same check is made again below, once
  // the column has become a stream.
  ASSERT_TRUE(rows->First());
  EXPECT_EQ(rows->GetString(2), longText);
  ASSERT_TRUE(rows->Last());
  // The column's type has changed while rows were read, so a type asked for before the last row
  // need not hold after it.
  EXPECT_EQ(rows->GetMetadata()->GetColumnType(2), stAsciiStream);
  ASSERT_TRUE(rows->First());
  EXPECT_EQ(rows->GetString(2), longText);
  EXPECT_EQ(Tool("SELECT length(name) FROM people ORDER BY id;"), "300\n100\n9000");
}

TEST_F(SQLiteStatements, BadSQLIsReportedWithTheLibrarysCodeAndLogged) {
  // Collects the events logged from here on; the checks below count on the failed query being the
  // first and only one so far.
  ScopedLog log;
  try {
    connection->CreateStatement()->ExecuteQuery("SELEC * FROM people");
    FAIL() << "no error";
  } catch (const EZSQLException& e) {
    EXPECT_EQ(e.Message(), "SQL Error: near \"SELEC\": syntax error");
    // 1 is SQLite's general error code, SQLITE_ERROR.
    EXPECT_EQ(e.ErrorCode(), 1);
  }
  ASSERT_EQ(log->Events.size(), 1u);
  EXPECT_EQ(log->Events[0].Message, "SELEC * FROM people");
  EXPECT_EQ(log->Events[0].Category, lcExecute);

  try {
    connection->CreateStatement()->ExecuteUpdate("INSERT INTO nowhere VALUES (1)");
    FAIL() << "no error";
  } catch (const EZSQLException& e) {
    EXPECT_EQ(e.Message(), "SQL Error: no such table: nowhere");
  }
  // A text with only a comment holds no statement to run and is an error, not a success with zero
  // changes.
  EXPECT_THROW(connection->CreateStatement()->Execute("-- nothing"), EZSQLException);
}

// 19 is SQLITE_CONSTRAINT. The query fails on its second row: abs of the smallest 64-bit integer
// has no 64-bit result. That integer is written as a subtraction because SQLite would read its
// digits, written out, as a floating point number.
TEST_F(SQLiteStatements, AFailedStepNamesItsRealCause) {
  Tool("INSERT INTO people (id, name) VALUES (1, 'a'), (2, 'b');");
  ScopedLog log;
  struct {
    const char* sql;
    int code;
    const char* message;
  } const cases[] = {
      {"INSERT INTO people (id) VALUES (1)", 19, "UNIQUE constraint failed: people.id"},
      // The error comes after the first row, while the rest is read.
      {"SELECT CASE WHEN id = 2 THEN abs(-9223372036854775807 - 1) ELSE id END FROM people ORDER BY id", 1,
       "integer overflow"},
  };
  for (const auto& c : cases) {
    try {
      connection->CreateStatement()->Execute(c.sql);
      ADD_FAILURE() << "no error: " << c.sql;
    } catch (const EZSQLException& e) {
      EXPECT_EQ(e.ErrorCode(), c.code) << c.sql;
      EXPECT_EQ(e.Message(), AnsiString("SQL Error: ") + c.message);
    }
  }
  // Each statement ran, then failed to fetch (the query's table is looked up
  // in the catalogue before its rows are read).
  int failedFetches = 0;
  // Counted over the whole log, since the catalogue lookup puts events of its own before the
  // query's fetch.
  for (const auto& event : log->Events) failedFetches += event.Category == lcOther && event.Message == "FETCH";
  EXPECT_EQ(failedFetches, 2);
  // For the INSERT nothing comes between: event 0 is its execution and event 1 its failed fetch.
  EXPECT_EQ(log->Events[1].Message, "FETCH");
  EXPECT_EQ(Tool("SELECT count(*) FROM people;"), "2");
}

TEST_F(SQLiteStatements, ATextOfSeveralStatementsRunsWholeOrNotAtAll) {
  Ref<IZStatement> statement = connection->CreateStatement();
  try {
    statement->Execute("INSERT INTO people (name) VALUES ('a'); INSERT INTO people (name) VALUES ('b')");
    FAIL() << "ran a part";
  } catch (const EZSQLException& e) {
    EXPECT_EQ(e.Message(), "Cannot execute more then one query");
  }
  // Zero rows, not one: the text was refused before its first INSERT ran.
  EXPECT_EQ(Tool("SELECT count(*) FROM people;"), "0");
  // A closing semicolon or comment is no further statement.
  EXPECT_FALSE(statement->Execute("INSERT INTO people (name) VALUES ('a'); -- done\n;"));
  EXPECT_TRUE(statement->ExecuteQuery("SELECT name FROM people;")->Next());
  // ExecuteUpdate runs a script whole.
  EXPECT_EQ(statement->ExecuteUpdate("INSERT INTO people (name) VALUES ('b'); INSERT INTO people (name) VALUES ('c')"),
            1);
  // Both b and c are here, so the whole script ran, although the count returned for it was 1 and
  // not the sum of its two inserts.
  EXPECT_EQ(Tool("SELECT group_concat(name) FROM people;"), "a,b,c");
}

TEST_F(SQLiteStatements, TooFewParametersAreRefused) {
  // The second question mark stands in quotes and is plain text, so one parameter is expected, not
  // two; the row stored below keeps it as it is.
  Ref<IZPreparedStatement> insert = connection->PrepareStatement("INSERT INTO people (name, note) VALUES (?, '?')");
  try {
    insert->ExecuteUpdatePrepared();
    FAIL() << "ran without a parameter";
  } catch (const EZSQLException& e) {
    EXPECT_EQ(e.Message(), "Input parameter count is less then expected");
  }
  // The refused run leaves the prepared statement usable: with the value set, the same object
  // runs.
  insert->SetString(1, "q");
  EXPECT_EQ(insert->ExecuteUpdatePrepared(), 1);
  EXPECT_EQ(Tool("SELECT name, note FROM people;"), "q|?");
}

TEST_F(SQLiteStatements, ReadersNeedACurrentRow) {
  Tool("INSERT INTO people (id, name) VALUES (1, 'x');");
  Ref<IZResultSet> rows = connection->CreateStatement()->ExecuteQuery("SELECT id, name FROM people");
  ASSERT_TRUE(rows->Next());
  // A text that is no number is refused by name, never read as 0.
  try {
    ADD_FAILURE() << "read as " << rows->GetInt(2);
  } catch (const EZSQLException& error) {
    EXPECT_EQ(error.Message(), "The value 'x' of column name is not a whole number that a field can hold");
  }
  // The table has one row, so this moves past the end, and reading there must throw, not give the
  // last row's value again.
  EXPECT_FALSE(rows->Next());
  EXPECT_THROW(rows->GetString(1), EZSQLException);
}

TEST_F(SQLiteStatements, APostThatWouldReachTwoEqualRowsChangesNothing) {
  // There is no key, so two rows with the same a and b cannot be told apart by any condition on
  // their values.
  Tool("CREATE TABLE twins (a INTEGER, b VARCHAR(20));");
  equal_rows::ExpectEqualRowsLeftAlone(connection.get(), "twins", [&](const std::string& sql) { return Tool(sql + ";"); });
}

// An edit or delete that finds no row (a REAL of an untyped column whose
// text reads otherwise, a BOOLEAN another program wrote as the bytes of
// "1") changes nothing and is refused naming the table and the columns the
// row was looked up by.
TEST_F(SQLiteStatements, APostThatFindsNoRowNamesItsTableAndColumns) {
  // 0.30000000000000004 is the double just above 0.3, so a text of fewer digits names another
  // number. X'31' is a blob, which SQLite never takes as equal to the text '1' or the number 1.
  Tool("CREATE TABLE loose (a, b VARCHAR(5)); INSERT INTO loose VALUES (0.30000000000000004, 'p');"
       "CREATE TABLE flags (f BOOLEAN, b VARCHAR(5)); INSERT INTO flags VALUES (X'31', 'q');");
  // typeof is included so that a value written back in another storage class would show, even if
  // it printed alike.
  const std::string stored = "SELECT typeof(a), a, b FROM loose; SELECT typeof(f), f, b FROM flags;";
  const std::string before = Tool(stored);
  const struct {
    const char* table;
    const char* columns;
  } cases[] = {{"loose", "a, b"}, {"flags", "f, b"}};
  for (const auto& c : cases) {
    // Update and delete can both use the same stored row, since a refused post leaves it there for
    // the next pass.
    for (const bool remove : {false, true}) {
      SCOPED_TRACE(std::string(c.table) + (remove ? " delete" : " update"));
      Ref<IZStatement> statement = connection->CreateStatement();
      statement->SetResultSetConcurrency(rcUpdatable);
      Ref<IZResultSet> rows = statement->ExecuteQuery(std::string("SELECT * FROM ") + c.table);
      ASSERT_TRUE(rows->Next());
      try {
        if (!remove) rows->UpdateString(2, "z");
        remove ? rows->DeleteRow() : rows->UpdateRow();
        ADD_FAILURE() << "reported as done";
      } catch (const EZSQLException& e) {
        // The message is two parts joined: a count of 0 changed records, then the table and the
        // columns. Both columns are named because neither table has a key to look the row up by.
        EXPECT_EQ(e.Message(), Format(SZUpdateRecordCount, {0}) + Format(SZRowNotFound, {c.table, c.columns}));
      }
    }
  }
  EXPECT_EQ(Tool(stored), before);
}

// An edit of a computed column cannot reach the table: it is refused by name
// with the table as it was, and the row's next edit posts.
TEST_F(SQLiteStatements, AnEditOfAComputedColumnIsRefusedByName) {
  Tool("INSERT INTO people (id, name) VALUES (1, 'a');");
  Ref<IZStatement> statement = connection->CreateStatement();
  statement->SetResultSetConcurrency(rcUpdatable);
  Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT id, name, id + 1 AS c FROM people");
  ASSERT_TRUE(rows->Next());
  // c reads as 2, from id 1 plus 1; the 9 goes only into the row in memory, and the refusal comes
  // at UpdateRow.
  rows->UpdateInt(3, 9);
  try {
    rows->UpdateRow();
    ADD_FAILURE() << "reported as done";
  } catch (const EZSQLException& e) {
    EXPECT_EQ(e.Message(), Format(SZChangedColumnNotWritable, {"c", "people"}));
  }
  // The refused value is taken back, so c reads 2 again. Had the 9 stayed, the edit of name below
  // would carry it along and be refused too.
  EXPECT_EQ(rows->GetInt(3), 2);
  EXPECT_EQ(Tool("SELECT id, name FROM people;"), "1|a");
  rows->UpdateString(2, "b");
  rows->UpdateRow();
  EXPECT_EQ(Tool("SELECT id, name FROM people;"), "1|b");
}

}  // namespace
}  // namespace sqlite_test
