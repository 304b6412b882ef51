// MySQL statements against the throwaway server: what the executions answer,
// parameter literals as the server receives them (general log) and reads
// them back, multiple results, and the cached resolver's insert ids.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"
#include "sql/core/dbc/abstract_statement.h"
#include "sql/core/dbc/blobs.h"
#include "sql/core/dbc/cached_result_set.h"
#include "sql/core/dbc/generic_resolver.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"
#include "sql/core/variant.h"
#include "sql/drivers/mysql/mysql_statement.h"
#include "tests/sql/drivers/mysql/mysql_test_support.h"
#include "tests/sql/drivers/named_refusals.h"

namespace {

using namespace mysql_test;

TZVariant TextValue(const AnsiString& text) {
  TZVariant value;
  SoftVarManager()->SetAsString(value, text);
  return value;
}

std::string ServerValue(const std::string& sql) {
  std::string out = MariaDbServer::Get().Client(sql, "kalmir");
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

class MySQLStatement : public ::testing::Test {
protected:
  void SetUp() override { connection = Connect({"codepage=cp1250"}); }
  void Exec(const AnsiString& sql) { connection->CreateStatement()->ExecuteUpdate(sql); }
  unsigned long ThreadId() {
    return connection->GetPlainDriver()->GetThreadId(connection->GetConnectionHandle());
  }
  Ref<IZMySQLConnection> connection;
};

TEST_F(MySQLStatement, ExecutionsAnswerWithResultsOrCounts) {
  Exec("DROP TABLE IF EXISTS st_exec");
  Exec("CREATE TABLE st_exec (n int)");
  Ref<IZStatement> statement = connection->CreateStatement();
  EXPECT_EQ(statement->ExecuteUpdate("INSERT INTO st_exec VALUES (1), (2), (3)"), 3);
  EXPECT_EQ(statement->GetUpdateCount(), 3);
  // A SELECT counts its rows.
  EXPECT_EQ(statement->ExecuteUpdate("SELECT n FROM st_exec WHERE n > 1"), 2);

  EXPECT_TRUE(statement->Execute("SELECT n FROM st_exec"));
  ASSERT_TRUE(statement->GetResultSet());
  EXPECT_TRUE(statement->GetResultSet()->Next());
  EXPECT_FALSE(statement->Execute("DELETE FROM st_exec WHERE n = 3"));
  EXPECT_EQ(statement->GetUpdateCount(), 1);
  EXPECT_FALSE(statement->GetResultSet());

  // The update is applied before the missing result set is noticed.
  try {
    statement->ExecuteQuery("UPDATE st_exec SET n = n + 10");
    ADD_FAILURE() << "an UPDATE gave a result set";
  } catch (const EZSQLException& e) {
    EXPECT_EQ(e.Message(), "Can not open a Resultset");
  }
  EXPECT_EQ(ServerValue("SELECT GROUP_CONCAT(n ORDER BY n) FROM st_exec"), "11,12");

  try {
    statement->ExecuteQuery("SELECT nope FROM st_exec");
    ADD_FAILURE() << "a bad column was accepted";
  } catch (const EZSQLException& e) {
    EXPECT_EQ(e.ErrorCode(), 1054);
    EXPECT_EQ(e.Message().rfind("SQL Error: Unknown column", 0), 0u) << e.Message();
  }
}

TEST_F(MySQLStatement, UseResultComesFromStatementOrConnection) {
  EXPECT_FALSE(Query<IZMySQLStatement>(connection->CreateStatement())->IsUseResult());
  TStringList properties;
  properties.Add("useresult=true");
  EXPECT_TRUE(Query<IZMySQLStatement>(connection->CreateStatementWithProperties(&properties))->IsUseResult());
  Ref<IZMySQLConnection> streaming = Connect({"useresult=yes"});
  EXPECT_TRUE(Query<IZMySQLStatement>(streaming->CreateStatement())->IsUseResult());
}

TEST_F(MySQLStatement, ParameterLiteralsRoundTrip) {
  Exec("DROP TABLE IF EXISTS st_literals");
  Exec("CREATE TABLE st_literals (id int, s varchar(100), d date, t time, ts datetime, b char(1), "
       "f double, n bigint, u varchar(100), k varchar(100)) CHARACTER SET cp1250");
  const AnsiString czech = "Žluťoučký kůň úpěl ďábelské ódy";
  Ref<IZPreparedStatement> insert =
      connection->PrepareStatement("INSERT INTO st_literals VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  const TDateTime date = EncodeDate(2007, 3, 5);
  const TDateTime time = (8 * 3600 + 9 * 60 + 10) / 86400.0;
  const struct {
    int id;
    AnsiString text;
  } rows[] = {{1, "O'Neil"}, {2, "back\\slash \\' and \"quotes\""}, {3, czech}, {4, AnsiString("nul\0byte", 8)}};
  for (const auto& row : rows) {
    insert->SetInt(1, row.id);
    insert->SetString(2, row.text);
    insert->SetDate(3, date);
    insert->SetTime(4, time);
    insert->SetTimestamp(5, date + time);
    insert->SetBoolean(6, true);
    insert->SetDouble(7, -1.25);
    insert->SetLong(8, -9007199254740993LL);
    insert->SetUnicodeString(9, u"Wide 'ďábel'");
    // A value without a declared type still becomes one quoted literal.
    dynamic_cast<TZAbstractPreparedStatement&>(*insert).SetInParam(10, stUnknown, TextValue("x', 'y"));
    EXPECT_EQ(insert->ExecuteUpdatePrepared(), 1);
  }

  Ref<IZResultSet> read = connection->CreateStatement()->ExecuteQuery(
      "SELECT s, d, t, ts, b, f, n, u, k FROM st_literals ORDER BY id");
  for (const auto& row : rows) {
    ASSERT_TRUE(read->Next());
    EXPECT_EQ(read->GetString(1), row.text);
    EXPECT_EQ(read->GetDate(2), date);
    EXPECT_NEAR(read->GetTime(3), time, 1e-9);
    EXPECT_NEAR(read->GetTimestamp(4), date + time, 1e-9);
    EXPECT_EQ(read->GetString(5), "Y");
    EXPECT_DOUBLE_EQ(read->GetDouble(6), -1.25);
    EXPECT_EQ(read->GetLong(7), -9007199254740993LL);
    EXPECT_EQ(read->GetString(8), "Wide 'ďábel'");
    EXPECT_EQ(read->GetString(9), "x', 'y");
  }

  // The literals as the server received them.
  std::vector<AnsiString> log = GeneralLog(ThreadId());
  auto sent = std::find_if(log.begin(), log.end(),
                           [](const AnsiString& line) { return line.find("INSERT INTO st_literals") != AnsiString::npos; });
  ASSERT_NE(sent, log.end());
  for (const char* literal : {"(1, 'O\\'Neil', '2007-03-05', '08:09:10', '2007-03-05 08:09:10', 'Y', -1.25, "
                              "-9007199254740993, 'Wide \\'", "'x\\', \\'y')"})
    EXPECT_NE(sent->find(literal), AnsiString::npos) << literal << " in " << *sent;
}

TEST_F(MySQLStatement, NullParametersDefaultsAndEmptyBlobs) {
  const struct {
    const char* defaults;  // the statement's "defaults" property, "" for none
    const char* expected;
  } cases[] = {{"", "dflt"}, {"true", "dflt"}, {"false", "NULL"}};
  for (const auto& c : cases) {
    TStringList properties;
    if (*c.defaults) properties.Add(AnsiString("defaults=") + c.defaults);
    Ref<IZPreparedStatement> select = connection->PrepareStatementWithProperties("SELECT ?", &properties);
    select->SetNull(1, stString);
    select->SetDefaultValue(1, "'dflt'");
    Ref<IZResultSet> row = select->ExecuteQueryPrepared();
    ASSERT_TRUE(row->Next());
    EXPECT_EQ(row->IsNull(1) ? "NULL" : row->GetString(1), c.expected) << "defaults=" << c.defaults;
  }

  // An empty blob is the empty value, not NULL.
  Ref<IZPreparedStatement> select = connection->PrepareStatement("SELECT ? IS NULL, ?, ? IS NULL");
  select->SetBlob(1, stBinaryStream, MakeRef<TZAbstractBlob>());
  select->SetBlob(2, stAsciiStream, TZAbstractBlob::CreateWithData("it's", 4));
  select->SetBlob(3, stAsciiStream, MakeRef<TZAbstractBlob>());
  Ref<IZResultSet> row = select->ExecuteQueryPrepared();
  ASSERT_TRUE(row->Next());
  EXPECT_EQ(row->GetInt(1), 0);
  EXPECT_EQ(row->GetString(2), "it's");
  EXPECT_EQ(row->GetInt(3), 0);

  // Fewer values than markers.
  Ref<IZPreparedStatement> missing = connection->PrepareStatement("SELECT ?, ?");
  missing->SetInt(1, 1);
  try {
    missing->ExecuteQueryPrepared();
    ADD_FAILURE() << "ran with a parameter missing";
  } catch (const EZSQLException& e) {
    EXPECT_EQ(e.Message(), "Input parameter count is less then expected");
  }
}

// A text handed in for a numeric parameter is written as a number, so it can
// never add SQL of its own.
TEST_F(MySQLStatement, NumericParametersNeverCarryText) {
  Ref<IZPreparedStatement> select = connection->PrepareStatement("SELECT ?");
  auto& parameters = dynamic_cast<TZAbstractPreparedStatement&>(*select);
  parameters.SetInParam(1, stInteger, TextValue("7"));
  Ref<IZResultSet> row = select->ExecuteQueryPrepared();
  ASSERT_TRUE(row->Next());
  EXPECT_EQ(row->GetString(1), "7");

  for (TZSQLType type : {stInteger, stDouble}) {
    parameters.SetInParam(1, type, TextValue("1 OR 1=1"));
    try {
      row = select->ExecuteQueryPrepared();
    } catch (const Exception&) {
      continue;  // refusing the text is as good
    }
    EXPECT_EQ(row->GetMetadata()->GetColumnLabel(1).find("OR"), AnsiString::npos);
  }
}

// A date literal writes only a day of year 1 or later: a date given with a
// time of day, or a day before year 1 (which "0000-00-00" would stand for),
// is refused naming the value, and nothing is written.
TEST_F(MySQLStatement, ADateALiteralCannotWriteIsRefused) {
  Exec("DROP TABLE IF EXISTS st_days");
  Exec("CREATE TABLE st_days (d date, ts datetime)");
  named_refusals::ExpectDateWithTimeRefused(connection.get(), "st_days", "d");
  Ref<IZPreparedStatement> insert = connection->PrepareStatement("INSERT INTO st_days (ts) VALUES (?)");
  const TDateTime lastDayBefore = EncodeDate(1, 1, 1) - 1;
  // Before day 0 a time of day counts away from it: - 0.5 is noon of that day.
  for (const TDateTime value : {lastDayBefore, lastDayBefore - 0.5}) {
    insert->SetTimestamp(1, value);
    try {
      insert->ExecuteUpdatePrepared();
      ADD_FAILURE() << "a day before year 1 was written";
    } catch (const EZSQLException& e) {
      EXPECT_EQ(e.Message(), "Parameter 1: " + Format(SZDayBeforeYearOne, {"0001-12-31 BC"}));
    }
  }
  EXPECT_EQ(ServerValue("SELECT d, ts FROM st_days"), "2024-02-29\tNULL");
}

TEST_F(MySQLStatement, MultipleResultsStepInOrder) {
  Ref<IZMySQLConnection> multi = Connect({"CLIENT_MULTI_STATEMENTS=Y"});
  Ref<IZStatement> statement = multi->CreateStatement();
  ASSERT_TRUE(statement->Execute("SELECT 1; SELECT 2"));
  ASSERT_TRUE(statement->GetResultSet()->Next());
  EXPECT_EQ(statement->GetResultSet()->GetInt(1), 1);
  EXPECT_TRUE(statement->GetMoreResults());
  ASSERT_TRUE(statement->GetResultSet());
  ASSERT_TRUE(statement->GetResultSet()->Next());
  EXPECT_EQ(statement->GetResultSet()->GetInt(1), 2);
  EXPECT_FALSE(statement->GetMoreResults());
}

TEST_F(MySQLStatement, CachedInsertGetsTheServersId) {
  Exec("DROP TABLE IF EXISTS st_auto");
  Exec("CREATE TABLE st_auto (id int NOT NULL AUTO_INCREMENT PRIMARY KEY, name varchar(20))");
  Exec("INSERT INTO st_auto (id, name) VALUES (41, 'first')");
  Ref<IZStatement> statement = connection->CreateStatement();
  statement->SetResultSetConcurrency(rcUpdatable);
  Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT id, name FROM st_auto");
  ASSERT_TRUE(Query<IZCachedResultSet>(rows));
  rows->MoveToInsertRow();
  rows->UpdateString(2, "second");
  rows->InsertRow();
  EXPECT_EQ(rows->GetInt(1), 42);
  EXPECT_EQ(ServerValue("SELECT id FROM st_auto WHERE name = 'second'"), "42");

  rows->MoveToInsertRow();
  rows->UpdateInt(1, 100);
  rows->UpdateString(2, "given");
  rows->InsertRow();
  EXPECT_EQ(rows->GetInt(1), 100);
}

// A change no column of the table can take is refused by name and the table
// stays as it was, on a stored and on a streamed result: an edit of the
// column the table computes or of a computed one (also beside a change of a
// column the table keeps, and a value set over one refused as it was read),
// and a new row of only the column the table computes. An edit of a column
// the table keeps posts, also beside a computed value that cannot be read.
TEST_F(MySQLStatement, AChangeNoColumnCanTakeIsRefusedByName) {
  const AnsiString table = "kalmir.st_generated";
  const struct {
    const char* sql;
    bool insert;
    int column;
    AnsiString error;
    const char* rows;  // then, as the client finds them
    int also = 0;      // a second column the edit changes
  } cases[] = {
      {"SELECT id, a, g FROM st_generated ORDER BY id", false, 3, Format(SZChangedColumnNotWritable, {"g", table}),
       "1:10:11,2:20:21"},
      {"SELECT id, a + 0 AS c FROM st_generated ORDER BY id", false, 2,
       Format(SZChangedColumnNotWritable, {"c", table}), "1:10:11,2:20:21"},
      {"SELECT id, a, g FROM st_generated ORDER BY id", false, 2, Format(SZChangedColumnNotWritable, {"g", table}),
       "1:10:11,2:20:21", 3},
      {"SELECT id, a, CONCAT('x?', '') AS q FROM st_generated ORDER BY id", false, 3,
       Format(SZChangedColumnNotWritable, {"q", table}), "1:10:11,2:20:21"},
      {"SELECT g FROM st_generated", true, 1, Format(SZNoColumnWritable, {table}), "1:10:11,2:20:21"},
      {"SELECT id, a, g FROM st_generated ORDER BY id", false, 2, "", "1:99:100,2:20:21"},
      // Beside a computed value refused as it was read, which the edit leaves.
      {"SELECT id, a, CONCAT('x?', '') AS q FROM st_generated ORDER BY id", false, 2, "", "1:99:100,2:20:21"},
  };
  for (const bool streamed : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(Format("%s%s", {c.sql, streamed ? ", streamed" : ""}));
      Exec("DROP TABLE IF EXISTS st_generated");
      Exec("CREATE TABLE st_generated (id INT PRIMARY KEY, a INT, g INT AS (a + 1))");
      Exec("INSERT INTO st_generated (id, a) VALUES (1, 10), (2, 20)");
      TStringList properties;
      properties.Add(streamed ? "useresult=true" : "useresult=false");
      Ref<IZStatement> statement = connection->CreateStatementWithProperties(&properties);
      statement->SetResultSetConcurrency(rcUpdatable);
      Ref<IZResultSet> rows = statement->ExecuteQuery(c.sql);
      AnsiString error;
      try {
        c.insert ? rows->MoveToInsertRow() : (void)rows->Next();
        rows->UpdateInt(c.column, c.insert ? 5 : 99);
        if (c.also) rows->UpdateInt(c.also, 99);
        c.insert ? rows->InsertRow() : rows->UpdateRow();
      } catch (const EZSQLException& e) {
        error = e.Message();
      }
      EXPECT_EQ(error, c.error);
      EXPECT_EQ(ServerValue("SELECT GROUP_CONCAT(id, ':', a, ':', g ORDER BY id) FROM st_generated"), c.rows);
      rows->Close();
    }
  Exec("DROP TABLE st_generated");
}

// A streamed result cut at MaxRows reads and drops the rows past the limit
// before its change goes out: the change reaches the table and the result
// still lists only its rows.
TEST_F(MySQLStatement, AChangeToAStreamedResultCutAtMaxRowsReachesTheTable) {
  Exec("DROP TABLE IF EXISTS st_limited");
  Exec("CREATE TABLE st_limited (id INT PRIMARY KEY, v INT)");
  Exec("INSERT INTO st_limited VALUES (1, 1), (2, 2), (3, 3), (4, 4), (5, 5)");
  TStringList properties;
  properties.Add("useresult=true");
  Ref<IZStatement> statement = connection->CreateStatementWithProperties(&properties);
  statement->SetResultSetConcurrency(rcUpdatable);
  statement->SetMaxRows(2);
  Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT id, v FROM st_limited ORDER BY id");
  ASSERT_TRUE(rows->Next());
  rows->UpdateInt(2, 10);
  rows->UpdateRow();
  EXPECT_EQ(ServerValue("SELECT GROUP_CONCAT(id, ':', v ORDER BY id) FROM st_limited"), "1:10,2:2,3:3,4:4,5:5");
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->GetInt(1), 2);
  EXPECT_FALSE(rows->Next());
  rows->Close();
  Exec("DROP TABLE st_limited");
}

TEST_F(MySQLStatement, StatementsOfAClosedConnectionRefuseToRun) {
  Ref<IZStatement> statement = connection->CreateStatement();
  connection->Close();
  try {
    statement->ExecuteQuery("SELECT 1");
    ADD_FAILURE() << "ran on a closed connection";
  } catch (const EZSQLException& e) {
    EXPECT_EQ(e.Message(), "Connection is not opened yet");
  }
  // A new statement reopens the connection.
  EXPECT_EQ(connection->CreateStatement()->ExecuteUpdate("SELECT 1"), 1);
}

// A server error in the rows a streamed result had still to send fails the
// post that reads them, by the server's message, with the table as it was.
TEST_F(MySQLStatement, AStreamedPostFailsByNameWhenTheRestOfTheStreamFails) {
  Exec("DROP TABLE IF EXISTS st_cut");
  Exec("DROP TABLE IF EXISTS st_two");
  Exec("CREATE TABLE st_cut (id INT PRIMARY KEY, v INT)");
  Exec("CREATE TABLE st_two (id INT)");
  Exec("INSERT INTO st_two VALUES (1), (2)");
  Exec("INSERT INTO st_cut SELECT seq, seq FROM seq_1_to_5000");
  TStringList properties;
  properties.Add("useresult=true");
  Ref<IZStatement> statement = connection->CreateStatementWithProperties(&properties);
  statement->SetResultSetConcurrency(rcUpdatable);
  // Rows from 3000 on make the subquery fail, after the first rows are sent.
  Ref<IZResultSet> rows = statement->ExecuteQuery(
      "SELECT id, v FROM st_cut WHERE id < 3000 OR (SELECT st_two.id FROM st_two WHERE st_two.id <= st_cut.id) > 0");
  ASSERT_TRUE(rows->Next());
  rows->UpdateInt(2, 77);
  AnsiString error;
  try {
    rows->UpdateRow();
  } catch (const EZSQLException& e) {
    error = e.Message();
  }
  EXPECT_EQ(error, "SQL Error: Subquery returns more than 1 row");
  EXPECT_EQ(ServerValue("SELECT SUM(v) FROM st_cut"), "12502500");
  rows->Close();
  Exec("DROP TABLE st_cut");
  Exec("DROP TABLE st_two");
}

// A streamed result read to its end describes its columns from the catalogue
// at its first post; while another streamed result holds the session that
// post fails by name with the table as it was, and once the session is free
// the same change posts.
TEST_F(MySQLStatement, AStreamedPostRefusedWhileTheSessionIsBusyPostsOnceItIsFree) {
  Exec("DROP TABLE IF EXISTS st_busy");
  Exec("CREATE TABLE st_busy (id INT PRIMARY KEY, v INT)");
  Exec("INSERT INTO st_busy VALUES (1, 1), (2, 2)");
  TStringList properties;
  properties.Add("useresult=true");
  Ref<IZStatement> statement = connection->CreateStatementWithProperties(&properties);
  statement->SetResultSetConcurrency(rcUpdatable);
  Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT id, v FROM st_busy ORDER BY id");
  while (rows->Next()) {
  }
  Ref<IZStatement> otherStatement = connection->CreateStatementWithProperties(&properties);
  otherStatement->SetResultSetType(rtForwardOnly);
  Ref<IZResultSet> other = otherStatement->ExecuteQuery("SELECT id FROM st_busy");
  ASSERT_TRUE(other->Next());
  const auto table = [] { return ServerValue("SELECT GROUP_CONCAT(id, ':', v ORDER BY id) FROM st_busy"); };
  ASSERT_TRUE(rows->First());
  rows->UpdateInt(2, 50);
  EXPECT_THROW(rows->UpdateRow(), EZSQLException);
  rows->CancelRowUpdates();
  EXPECT_EQ(table(), "1:1,2:2");
  other->Close();
  for (const int v : {60, 70}) {
    rows->UpdateInt(2, v);
    rows->UpdateRow();
    EXPECT_EQ(table(), Format("1:%d,2:2", {v}));
  }
  rows->Close();
  Exec("DROP TABLE st_busy");
}

}  // namespace
