// The ASA statements against the client double: their defaults, the
// prepared statement's life across executions, the binding of parameters
// and its refusals, and the counts of updates.

#include <algorithm>
#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "sql/core/sql_exception.h"
#include "sql/drivers/asa/asa_statement.h"
#include "sql/drivers/asa/asa_utils.h"
#include "platform/rtl/datetime.h"
#include "tests/sql/drivers/asa/asa_test_support.h"
#include "tests/support/shell_runner.h"

namespace {

using asa_test::Connection;
using asa_test::MakeDatabase;
using asa_test::QueryNumber;
using dblib_probe::CallsOf;

// The counts the tests expect rest on these three rows: id > 1 matches two of them, and a
// condition on one id matches a single row.
constexpr char kItemsTable[] =
    "CREATE TABLE items (id INTEGER, name VARCHAR(20));"
    "INSERT INTO items VALUES (1, 'a'), (2, 'b'), (3, 'c');";

// The cursor name is not asked for directly: closing a statement makes the client record the name
// it was given, which must be 12 digits. The record is cleared before each close so that it holds
// one call, and a set of two names proves that they differ.
TEST(ASAStatement, NewStatementsHaveTheirDefaultsAndOwnCursorNames) {
  Ref<TZASAConnection> connection = Connection(MakeDatabase(kItemsTable));
  std::set<AnsiString> names;
  for (int i = 0; i < 2; ++i) {
    Ref<IZStatement> statement = connection->NewStatement(nullptr);
    EXPECT_EQ(statement->GetFetchSize(), 20);
    EXPECT_EQ(statement->GetResultSetConcurrency(), rcUpdatable);
    EXPECT_EQ(statement->GetResultSetType(), rtScrollSensitive);
    dblib_probe::Reset();
    statement->Close();
    const std::vector<std::string> closed = CallsOf("dbpp_close");
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].size(), 12u);
    EXPECT_TRUE(std::all_of(closed[0].begin(), closed[0].end(), ::isdigit)) << closed[0];
    names.insert(closed[0]);
  }
  EXPECT_EQ(names.size(), 2u);
}

// The connection says true and the statement's own list says false, so a false answer can come
// from the list alone. Both plain and prepared statements are checked, and then a statement
// without a list, which falls back to true.
TEST(ASAStatement, CachedBlobOfTheStatementWinsOverTheConnection) {
  Ref<TZASAConnection> connection = Connection(MakeDatabase(kItemsTable), "ASA9", ";cashedblob=true");
  TStringList info;
  info.Add("cashedblob=false");
  Ref<IZStatement> plain = connection->NewStatement(&info);
  EXPECT_FALSE(dynamic_cast<TZASAStatement*>(plain.get())->CachedBlob());
  Ref<IZPreparedStatement> prepared = connection->NewPreparedStatement("SELECT id FROM items", &info);
  EXPECT_FALSE(dynamic_cast<TZASAPreparedStatement*>(prepared.get())->CachedBlob());
  EXPECT_TRUE(dynamic_cast<TZASAStatement*>(connection->NewStatement(nullptr).get())->CachedBlob());
  // Without its own setting a statement takes the connection's.
  Ref<TZASAConnection> lazy = Connection(MakeDatabase(kItemsTable), "ASA9", ";cashedblob=false");
  EXPECT_FALSE(dynamic_cast<TZASAStatement*>(lazy->NewStatement(nullptr).get())->CachedBlob());
}

TEST(ASAStatement, ExecuteUpdateCountsAndCancelReachesTheClient) {
  const std::string database = MakeDatabase(kItemsTable);
  Ref<TZASAConnection> connection = Connection(database);
  Ref<IZStatement> statement = connection->NewStatement(nullptr);
  // The count is checked three ways: as the result, through GetUpdateCount, and by a query on the
  // database, so a number merely reported would not pass.
  EXPECT_EQ(statement->ExecuteUpdate("UPDATE items SET name = 'x' WHERE id > 1"), 2);
  EXPECT_EQ(statement->GetUpdateCount(), 2);
  EXPECT_EQ(QueryNumber(database, "SELECT COUNT(*) FROM items WHERE name = 'x'"), 2);
  dblib_probe::Reset();
  statement->Cancel();
  EXPECT_EQ(CallsOf("db_cancel_request").size(), 1u);
  // The injected code makes the client's call fail. The statement must raise it, and the three
  // rows still in the table show that the delete did not take place.
  dblib_probe::Inject("dbpp_execute_imm", {-131, "broken"});
  EXPECT_THROW(statement->ExecuteUpdate("DELETE FROM items"), EZSQLException);
  EXPECT_EQ(QueryNumber(database, "SELECT COUNT(*) FROM items"), 3);
}

TEST(ASAPreparedStatement, PreparesOnceForTwoExecutionsAndAgainForANewText) {
  const std::string database = MakeDatabase(kItemsTable);
  Ref<TZASAConnection> connection = Connection(database);
  dblib_probe::Reset();
  Ref<IZPreparedStatement> statement =
      connection->NewPreparedStatement("UPDATE items SET name = ? WHERE id = ?", nullptr);
  // Both values are set anew for each run of the same statement. The record below must then show
  // one prepare and two executions.
  for (int id : {1, 2}) {
    statement->SetString(1, "new");
    statement->SetInt(2, id);
    EXPECT_EQ(statement->ExecuteUpdatePrepared(), 1);
  }
  EXPECT_EQ(CallsOf("dbpp_prepare_describe"),
            (std::vector<std::string>{"nil nil UPDATE items SET name = ? WHERE id = ? nil 2563 0"}));
  EXPECT_EQ(CallsOf("dbpp_execute_into"), (std::vector<std::string>{"nil nil area nil", "nil nil area nil"}));
  EXPECT_EQ(QueryNumber(database, "SELECT COUNT(*) FROM items WHERE name = 'new'"), 2);

  // The new text has one marker, so the two values bound for the old text are cleared first.
  statement->ClearParameters();
  statement->SetInt(1, 3);
  // A different text given to a prepared statement drops the old statement number and prepares
  // again: two prepares and one drop so far. Close then drops the second number, which makes two.
  EXPECT_EQ(statement->ExecuteUpdate("DELETE FROM items WHERE id = ?"), 1);
  EXPECT_EQ(CallsOf("dbpp_prepare_describe").size(), 2u);
  EXPECT_EQ(CallsOf("dbpp_dropstmt").size(), 1u);
  EXPECT_EQ(QueryNumber(database, "SELECT COUNT(*) FROM items"), 2);
  statement->Close();
  EXPECT_EQ(CallsOf("dbpp_dropstmt").size(), 2u);
}

// Date, time and timestamp parameters reach the store as the values they
// are (checked with the sqlite3 shell) and come back equal.
TEST(ASAPreparedStatement, DateTimeAndTimestampParametersKeepTheirValues) {
  const std::string database = MakeDatabase("CREATE TABLE moments (id INTEGER, d DATE, t TIME, ts TIMESTAMP)");
  Ref<TZASAConnection> connection = Connection(database);
  const TDateTime day = EncodeDate(2024, 2, 29), clock = EncodeTime(13, 5, 9, 250);
  Ref<IZPreparedStatement> insert =
      connection->NewPreparedStatement("INSERT INTO moments VALUES (?, ?, ?, ?)", nullptr);
  // The second stamp is one second before the end of a day and a year, where a slip in splitting
  // or joining date and time would show in the date. Truncation gives the whole days for the date,
  // and the rest is the time.
  for (int id : {1, 2}) {
    const TDateTime stamp = id == 1 ? day + clock : EncodeDate(1999, 12, 31) + EncodeTime(23, 59, 59, 0);
    insert->SetInt(1, id);
    insert->SetDate(2, std::trunc(stamp));
    insert->SetTime(3, stamp - std::trunc(stamp));
    insert->SetTimestamp(4, stamp);
    EXPECT_EQ(insert->ExecuteUpdatePrepared(), 1);
  }
  // The sqlite3 tool reads the double's file directly, so the stored text is judged without the
  // driver's own getters, which could undo a mistake of the setters. The 250 milliseconds must
  // appear as .250000.
  const std::string shell = RunShell("sqlite3 '" + asa_test::DoubleDir() + "/" + database +
                                     ".db' 'SELECT ts FROM moments ORDER BY id'").output;
  EXPECT_EQ(shell, "2024-02-29 13:05:09.250000\n1999-12-31 23:59:59.000000\n");

  Ref<IZResultSet> rows = connection->NewStatement(nullptr)->ExecuteQuery("SELECT d, t, ts FROM moments ORDER BY id");
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->GetDate(1), day);
  EXPECT_NEAR(rows->GetTimestamp(3), day + clock, 1e-9);
  EXPECT_NEAR(rows->GetTime(2), clock, 1e-9);
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->GetDate(1), EncodeDate(1999, 12, 31));
}

// A time whose day fraction lies a hair below its microsecond, as a
// fraction divided into a day often does, reaches the store as that
// microsecond, never the one before it.
TEST(ASAPreparedStatement, ATimeParameterKeepsItsMicrosecond) {
  const std::string database = MakeDatabase("CREATE TABLE clock (t TIME)");
  constexpr double kMicrosPerDay = 86400e6;
  constexpr long long kMicros = 36672123457;  // 10:11:12.123457
  // The loop lowers the time by the smallest possible step until its product falls below the whole
  // number of microseconds. Cutting that product would store 10:11:12.123456, while rounding gives
  // .123457; the assertion confirms that rounding still reaches the number.
  TDateTime time = kMicros / kMicrosPerDay;
  while (time * kMicrosPerDay >= kMicros) time = std::nextafter(time, 0.0);
  ASSERT_EQ(std::llround(time * kMicrosPerDay), kMicros);
  Ref<IZPreparedStatement> insert =
      Connection(database)->NewPreparedStatement("INSERT INTO clock VALUES (?)", nullptr);
  insert->SetTime(1, time);
  EXPECT_EQ(insert->ExecuteUpdatePrepared(), 1);
  EXPECT_EQ(RunShell("sqlite3 '" + asa_test::DoubleDir() + "/" + database + ".db' 'SELECT t FROM clock'").output,
            "10:11:12.123457\n");
}

TEST(ASAPreparedStatement, ASelectOfSeveralRowsRunForItsCountAnswersTheCount) {
  Ref<TZASAConnection> connection = Connection(MakeDatabase(kItemsTable));
  // Executing a select this way with more than one row makes the client report too many rows. As
  // the statement has result columns, the code is not taken for a failure and the count of rows,
  // 3, is answered.
  Ref<IZPreparedStatement> statement = connection->NewPreparedStatement("SELECT id FROM items", nullptr);
  EXPECT_EQ(statement->ExecuteUpdatePrepared(), 3);
  // Without result columns the same code is an error.
  Ref<IZPreparedStatement> update = connection->NewPreparedStatement("DELETE FROM items", nullptr);
  dblib_probe::Inject("dbpp_execute_into", {kSqlTooManyRows, "too many"});
  EXPECT_THROW(update->ExecuteUpdatePrepared(), EZSQLException);
}

TEST(ASAPreparedStatement, BadParametersAreRefusedBeforeAnythingRuns) {
  Ref<TZASAConnection> connection = Connection(MakeDatabase(kItemsTable));
  Ref<IZPreparedStatement> statement =
      connection->NewPreparedStatement("UPDATE items SET name = ? WHERE id = ?", nullptr);
  dblib_probe::Reset();
  // One of two markers gets a value, so the check of the count refuses the call. The cases that
  // follow fill both, which gets them past this check and on to the checks of type and range.
  statement->SetString(1, "x");
  try {
    statement->ExecuteUpdatePrepared();
    FAIL() << "one value for two markers";
  } catch (const EZSQLException& e) {
    EXPECT_STREQ(e.what(), "Input parameter count is less then expected");
  }
  statement->SetInt(2, 1);
  // The value goes in through SetInParam, which takes the type as an argument, so it can be
  // stUnknown. The number 5 itself is harmless: the type alone must cause the refusal.
  TZVariant value;
  DefaultVarManager()->SetAsInteger(value, 5);
  dynamic_cast<TZAbstractPreparedStatement*>(statement.get())->SetInParam(1, stUnknown, value);
  try {
    statement->ExecuteUpdatePrepared();
    FAIL() << "a parameter of unknown type";
  } catch (const EZASAConvertError& e) {
    EXPECT_STREQ(e.what(), "Unsupported parameter type");
  }
  // A number beyond its client type is refused by the parameter's number,
  // never cut to the type's bytes; a TINYINT is unsigned (-1 is not 255).
  statement->SetString(1, "x");
  const struct {
    TZSQLType type;
    std::int64_t value;
    const char* typeName;
  } beyond[] = {{stByte, -1, "a tinyint"}, {stByte, 256, "a tinyint"}, {stShort, 40000, "a smallint"},
                {stInteger, 2147483648LL, "an int"}};
  // The first parameter has been given a proper type again, so the refusal must concern the
  // second. The values are past their types' limits: a tinyint holds 0 to 255, a smallint ends at
  // 32767, and 2147483648 is one more than an int holds.
  for (const auto& b : beyond) {
    DefaultVarManager()->SetAsInteger(value, b.value);
    dynamic_cast<TZAbstractPreparedStatement*>(statement.get())->SetInParam(2, b.type, value);
    try {
      statement->ExecuteUpdatePrepared();
      ADD_FAILURE() << b.value << " sent";
    } catch (const EZSQLException& e) {
      EXPECT_EQ(e.Message(), "Parameter 2: The number " + std::to_string(b.value) + " is beyond the range of " +
                                 b.typeName);
    }
  }
  // The same refusal must come when the value arrives through the ordinary setter and not through
  // SetInParam.
  statement->SetByte(2, -1);
  try {
    statement->ExecuteUpdatePrepared();
    ADD_FAILURE() << "-1 sent as a tinyint";
  } catch (const EZSQLException& e) {
    EXPECT_EQ(e.Message(), "Parameter 2: The number -1 is beyond the range of a tinyint");
  }
  // The record was cleared before the first refusal, so an empty list covers all the cases above:
  // none of them reached the client's execute.
  EXPECT_TRUE(CallsOf("dbpp_execute_into").empty());
}

TEST(ASAPreparedStatement, AFailedPrepareDropsTheNumberItGot) {
  Ref<TZASAConnection> connection = Connection(MakeDatabase(kItemsTable));
  dblib_probe::Reset();
  // The failure is placed at the describe, after the prepare has already obtained a statement
  // number. The constructor's caller gets an exception and no statement to close, so the number
  // must be dropped before the exception leaves.
  dblib_probe::Inject("dbpp_describe", {-131, "describe failed"});
  EXPECT_THROW(connection->NewPreparedStatement("SELECT id FROM items", nullptr), EZSQLException);
  EXPECT_EQ(CallsOf("dbpp_dropstmt").size(), 1u);

  // Failing again on a new text, the statement forgets the dropped number.
  Ref<IZPreparedStatement> statement = connection->NewPreparedStatement("SELECT id FROM items", nullptr);
  dblib_probe::Reset();
  dblib_probe::Inject("dbpp_describe", {-131, "describe failed"});
  // Moving to a new text first drops the old number, then the failed describe drops the new one.
  // The Close that follows must find no number left to drop.
  EXPECT_THROW(statement->ExecuteUpdate("SELECT name FROM items"), EZSQLException);
  statement->Close();
  EXPECT_EQ(CallsOf("dbpp_dropstmt").size(), 2u);  // the old number, then the failed one; none twice
  // The failed describe must not linger in the connection's SQLCA, where a later check of the code
  // would take it for an error of its own call.
  EXPECT_EQ(connection->GetDBHandle()->sqlcode, 0);
}

}  // namespace
