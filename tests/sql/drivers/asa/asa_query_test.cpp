// The query side of the ASA statements against the client double: the
// cursor each kind opens and what it is handed, the kinds of result, the
// choice between query and update, procedure calls with their outputs and
// further result sets.

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "sql/core/dbc/cached_result_set.h"
#include "sql/core/sql_exception.h"
#include "sql/drivers/asa/asa_result_set.h"
#include "sql/drivers/asa/asa_statement.h"
#include "sql/drivers/asa/asa_utils.h"
#include "tests/sql/drivers/asa/asa_test_support.h"

namespace {

using asa_test::Connection;
using asa_test::MakeDatabase;
using asa_test::QueryNumber;
using dblib_probe::CallsOf;

// items for queries; procedure p answers one output row, q two result sets.
constexpr char kSchema[] =
    "CREATE TABLE items (id INTEGER, name VARCHAR(20));"
    "INSERT INTO items VALUES (1, 'a'), (2, 'b'), (3, 'c');"
    "CREATE TABLE \"p#out\" (total INTEGER);"
    "INSERT INTO \"p#out\" VALUES (7);"
    "CREATE TABLE q (id INTEGER, name VARCHAR(20));"
    "INSERT INTO q VALUES (1, 'x'), (2, 'y');"
    "CREATE TABLE \"q#2\" (id INTEGER, name VARCHAR(20));"
    "INSERT INTO \"q#2\" VALUES (3, 'z');";

// The ids of the rows left in result.
std::vector<int> Ids(IZResultSet& result) {
  // Reads on from the current row and leaves the result at its end, so a second call on the same
  // result would give an empty list.
  std::vector<int> ids;
  while (result.Next()) ids.push_back(result.GetInt(1));
  return ids;
}

// What the last dbpp_open received after the cursor name.
std::string LastOpen() {
  // The record starts with the cursor name, which is dropped up to the first blank so that the
  // expected texts need not know it. If nothing was opened the answer is empty, and a comparison
  // fails instead of reading past the list.
  const std::vector<std::string> opened = CallsOf("dbpp_open");
  return opened.empty() ? "" : opened.back().substr(opened.back().find(' ') + 1);
}

TEST(ASAQuery, KindsOfResultAndCursorOptions) {
  Ref<TZASAConnection> connection = Connection(MakeDatabase(kSchema));
  const struct {
    TZResultSetConcurrency concurrency;
    TZResultSetType type;
    const char* open;
    bool native;
  } cases[] = {
      {rcUpdatable, rtScrollSensitive, "nil nil 20 0 4128", false},
      {rcReadOnly, rtForwardOnly, "nil nil 20 0 34", true},
      {rcReadOnly, rtScrollInsensitive, "nil nil 20 0 1058", false},
  };
  for (const auto& c : cases) {
    Ref<IZStatement> statement = connection->NewStatement(nullptr);
    // Concurrency and type have to be set before the query runs, because they decide both the
    // cursor options and the class of the result.
    statement->SetResultSetConcurrency(c.concurrency);
    statement->SetResultSetType(c.type);
    dblib_probe::Reset();
    Ref<IZResultSet> result = statement->ExecuteQuery("SELECT id, name FROM items");
    EXPECT_EQ(LastOpen(), c.open);
    // The two casts must give opposite answers: only the read-only, forward-only case hands out
    // the driver's own result set, and the other two are wrapped in a cached one. The rows are the
    // same either way.
    EXPECT_EQ(dynamic_cast<TZASAResultSet*>(result.get()) != nullptr, c.native) << c.open;
    EXPECT_EQ(dynamic_cast<TZCachedResultSet*>(result.get()) == nullptr, c.native) << c.open;
    EXPECT_EQ(Ids(*result), (std::vector<int>{1, 2, 3}));
    statement->Close();
  }
}

TEST(ASAQuery, AFetchSizeBeyondShortIsARangeError) {
  Ref<TZASAConnection> connection = Connection(MakeDatabase(kSchema));
  Ref<IZStatement> statement = connection->NewStatement(nullptr);
  statement->SetFetchSize(40000);
  dblib_probe::Reset();
  // 40000 is above 32767, the most a 16-bit signed value holds. The error comes after the text was
  // prepared but before a cursor opens, so the prepared statement has to be dropped on the way
  // out, as the last check shows.
  EXPECT_THROW(statement->ExecuteQuery("SELECT id FROM items"), ERangeError);
  EXPECT_TRUE(CallsOf("dbpp_open").empty());
  EXPECT_EQ(CallsOf("dbpp_dropstmt").size(), 1u);  // closed again
}

TEST(ASAQuery, ATextWithoutColumnsIsNoQuery) {
  Ref<TZASAConnection> connection = Connection(MakeDatabase(kSchema));
  Ref<IZStatement> statement = connection->NewStatement(nullptr);
  try {
    // A DELETE describes no columns, so ExecuteQuery refuses it; Execute would take such a text as
    // an update.
    statement->ExecuteQuery("DELETE FROM items");
    FAIL() << "a text without columns";
  } catch (const EZSQLException& e) {
    EXPECT_STREQ(e.what(), "Cannot retrieve Resultset data");
  }
}

TEST(ASAQuery, ExecuteRunsATextOnceAsQueryOrUpdate) {
  const std::string database = MakeDatabase(kSchema);
  Ref<TZASAConnection> connection = Connection(database);
  Ref<IZStatement> statement = connection->NewStatement(nullptr);
  dblib_probe::Reset();
  EXPECT_TRUE(statement->Execute("SELECT id FROM items"));
  ASSERT_TRUE(statement->GetResultSet());
  EXPECT_EQ(Ids(*statement->GetResultSet()), (std::vector<int>{1, 2, 3}));

  EXPECT_FALSE(statement->Execute("UPDATE items SET name = 'n' WHERE id < 3"));
  EXPECT_EQ(statement->GetUpdateCount(), 2);
  // One immediate execution for both texts together: the UPDATE. The SELECT went through a cursor
  // only.
  EXPECT_EQ(CallsOf("dbpp_execute_imm").size(), 1u);

  // A call that fails once its cursor opens is reported, not run again as
  // an update.
  dblib_probe::Reset();
  dblib_probe::Inject("dbpp_open", {-131, "procedure failed"});
  // The text is already known to be a query when its cursor fails, so falling back to an update
  // would run the procedure a second time and hide the error.
  EXPECT_THROW(statement->Execute("call q"), EZSQLException);
  EXPECT_EQ(CallsOf("dbpp_open").size(), 1u);
  EXPECT_TRUE(CallsOf("dbpp_execute_imm").empty());
  // The two rows renamed by the UPDATE above are still there and no more have joined them.
  EXPECT_EQ(QueryNumber(database, "SELECT COUNT(*) FROM items WHERE name = 'n'"), 2);
}

TEST(ASAPreparedQuery, PreparedOnceAndAnsweredAsQueryOrUpdate) {
  const std::string database = MakeDatabase(kSchema);
  Ref<TZASAConnection> connection = Connection(database);
  dblib_probe::Reset();
  Ref<IZPreparedStatement> query = connection->NewPreparedStatement("SELECT id FROM items WHERE id > ?", nullptr);
  // Ids above 1 are 2 and 3, which is 3 - 1 = 2 rows; above 2 there is only 3, which is 3 - 2 = 1
  // row. The open record must carry the new value each time, while the statement is prepared only
  // once for both rounds.
  for (int from : {1, 2}) {
    query->SetInt(1, from);
    EXPECT_TRUE(query->ExecutePrepared());
    EXPECT_EQ(Ids(*query->GetResultSet()).size(), 3u - from);
    EXPECT_EQ(LastOpen(), "nil nil 20 0 4128 [496=" + std::to_string(from) + "]");
  }
  EXPECT_EQ(CallsOf("dbpp_prepare_describe").size(), 1u);
  // The next text has no placeholder, so the value left from the loop is cleared first.
  query->ClearParameters();
  EXPECT_EQ(Ids(*query->ExecuteQuery("SELECT id FROM items")), (std::vector<int>{1, 2, 3}));
  // A different text has to be prepared anew, which makes the second preparation.
  EXPECT_EQ(CallsOf("dbpp_prepare_describe").size(), 2u);

  Ref<IZPreparedStatement> update =
      connection->NewPreparedStatement("UPDATE items SET name = 'u' WHERE id >= ?", nullptr);
  update->SetInt(1, 2);
  EXPECT_FALSE(update->ExecutePrepared());
  EXPECT_EQ(update->GetUpdateCount(), 2);
  EXPECT_EQ(QueryNumber(database, "SELECT COUNT(*) FROM items WHERE name = 'u'"), 2);
}

TEST(ASAPreparedQuery, BadParametersOpenNothing) {
  Ref<TZASAConnection> connection = Connection(MakeDatabase(kSchema));
  Ref<IZPreparedStatement> statement =
      connection->NewPreparedStatement("SELECT id FROM items WHERE id > ? AND name <> ?", nullptr);
  dblib_probe::Reset();
  statement->SetInt(1, 1);
  // Parameter 2 was never set, which is reported before a cursor opens.
  EXPECT_THROW(statement->ExecuteQueryPrepared(), EZSQLException);
  TZVariant value;
  DefaultVarManager()->SetAsInteger(value, 5);
  // SetInParam on the base class allows a real value to be paired with the type stUnknown. Nothing
  // can be made of that type, so the failure is now one of conversion.
  dynamic_cast<TZAbstractPreparedStatement*>(statement.get())->SetInParam(2, stUnknown, value);
  EXPECT_THROW(statement->ExecuteQueryPrepared(), EZASAConvertError);
  EXPECT_TRUE(CallsOf("dbpp_open").empty());
}

TEST(ASACallable, CallTextPreparedOnceAndOutputsRead) {
  Ref<TZASAConnection> connection = Connection(MakeDatabase(kSchema));
  dblib_probe::Reset();
  Ref<IZCallableStatement> call = connection->PrepareCall("p");
  // Preparing waits for the execution, since the call text depends on how many input values have
  // been set by then.
  EXPECT_TRUE(CallsOf("dbpp_prepare_describe").empty());
  for (int first : {3, 5}) {
    call->ClearParameters();
    // Parameters 1 and 3 carry values and 2 is output only, so the text has two placeholders and
    // not three: p(?,?) receives 3 and 4, then 5 and 4.
    call->SetInt(1, first);
    call->RegisterOutParameter(2, stInteger);  // output only: no value here
    call->SetInt(3, 4);
    call->ExecuteUpdate("ignored");
    // Reads the first column of the output row, the 7 in p#out.
    EXPECT_EQ(call->GetInt(1), 7);
  }
  // The text handed to ExecuteUpdate appears nowhere; the call is built from the procedure's name.
  // Both rounds give the same text, so it is prepared once.
  EXPECT_EQ(CallsOf("dbpp_prepare_describe"), (std::vector<std::string>{"nil nil call p(?,?) nil 2563 0"}));
  EXPECT_EQ(CallsOf("input"), (std::vector<std::string>{"[496=3,496=4]", "[496=5,496=4]"}));
  EXPECT_EQ(CallsOf("dbpp_execute_into"), (std::vector<std::string>{"nil nil area area", "nil nil area area"}));

  // Without parameters the text shrinks to "call p". That differs from the prepared one, so the
  // old statement is dropped and a new one prepared.
  call->ClearParameters();
  call->ExecuteUpdate("ignored");
  EXPECT_EQ(CallsOf("dbpp_prepare_describe").back(), "nil nil call p nil 2563 0");
  EXPECT_EQ(CallsOf("dbpp_dropstmt").size(), 1u);
}

// A call opens no cursor, so its long outputs come whole with it: up to the
// most a long variable holds, and a longer one is refused by its name.
TEST(ASACallable, LongOutputsComeWholeOrAreRefusedByName) {
  std::string text;
  // 65519 characters is the most a long variable holds. The running alphabet makes a shifted or
  // cut piece differ from the original, which a single repeated letter would not.
  for (int i = 0; i < 65519; ++i) text += static_cast<char>('a' + i % 26);
  const std::string schema = "CREATE TABLE \"lp#out\" (t LONG VARCHAR, b LONG BINARY);"
                             "INSERT INTO \"lp#out\" VALUES ('" + text + "', CAST('" + text.substr(0, 40000) +
                             "' AS BLOB));";
  const std::string database = MakeDatabase(schema);
  Ref<TZASAConnection> connection = Connection(database);
  Ref<IZCallableStatement> call = connection->PrepareCall("lp");
  call->RegisterOutParameter(1, stAsciiStream);
  call->RegisterOutParameter(2, stBinaryStream);
  call->ExecuteUpdatePrepared();
  EXPECT_EQ(call->GetString(1), text);
  const TByteDynArray bytes = call->GetBytes(2);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text.substr(0, 40000));

  // One byte more than a variable holds.
  sqlite3* db = nullptr;
  // The double's file is changed directly through SQLite, behind the open connection, to bring the
  // text to 65520 characters. The same call object is then executed again.
  sqlite3_open((asa_test::DoubleDir() + "/" + database + ".db").c_str(), &db);
  ASSERT_EQ(sqlite3_exec(db, "UPDATE \"lp#out\" SET t = t || 'z'", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  try {
    call->ExecuteUpdatePrepared();
    ADD_FAILURE() << "a cut output was handed out";
  } catch (const EZSQLException& e) {
    EXPECT_NE(std::string(e.what()).find("output parameter t "), std::string::npos) << e.what();
  }
}

// Outputs the client hands out as text (an UNSIGNED BIGINT's digits, a wide
// decimal's, a VARCHAR) come whole by GetString; a number getter gives the
// number exactly or refuses it naming its value, never 0 or a neighbour.
TEST(ASACallable, TextOutputsReadAsNumbersWholeOrRefusedByName) {
  // The two large numbers are stored as BLOBs because SQLite integers end at 9223372036854775807.
  // As plain text in a column with integer affinity they would turn into floating point and lose
  // digits.
  const std::string schema =
      "CREATE TABLE \"n#out\" (top UNSIGNED BIGINT, half UNSIGNED BIGINT, small UNSIGNED BIGINT, "
      "d DECIMAL(30,6), word VARCHAR(10), digits VARCHAR(10));"
      "INSERT INTO \"n#out\" VALUES (CAST('18446744073709551615' AS BLOB), CAST('9223372036854775808' AS BLOB), "
      "5, 12.5, 'abc', '42');";
  Ref<TZASAConnection> connection = Connection(MakeDatabase(schema));
  Ref<IZCallableStatement> call = connection->PrepareCall("n");
  for (int i = 1; i <= 6; ++i) call->RegisterOutParameter(i, stString);
  call->ExecuteUpdatePrepared();
  // Each output's text; its GetLong and GetDouble, or nullopt for a refusal.
  struct Case {
    int index;
    std::string text;
    std::optional<std::int64_t> whole;
    std::optional<double> number;
  };
  // The first value, 2^64 - 1, fits neither a signed 64-bit integer nor, exactly, a double. The
  // second, 2^63, is one too large for the integer but a power of two, so the double is exact.
  // 12.5 is exact as a double but not whole, and "abc" is no number at all.
  const Case cases[] = {
      {1, "18446744073709551615", std::nullopt, std::nullopt},
      {2, "9223372036854775808", std::nullopt, 0x1p63},
      {3, "5", 5, 5.0},
      {4, "12.500000", std::nullopt, 12.5},
      {5, "abc", std::nullopt, std::nullopt},
      {6, "42", 42, 42.0},
  };
  // Gives the error text, or "read" if the getter returned. "read" contains no quoted value, so a
  // getter that wrongly succeeds fails the search in the checks below.
  auto refusal = [](const std::function<void()>& read) {
    try {
      read();
    } catch (const EZSQLException& e) {
      return std::string(e.what());
    }
    return std::string("read");
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(call->GetString(c.index), c.text);
    if (c.whole) {
      EXPECT_EQ(call->GetLong(c.index), *c.whole);
      EXPECT_EQ(call->GetInt(c.index), *c.whole);
    } else {
      EXPECT_NE(refusal([&] { call->GetLong(c.index); }).find("'" + c.text + "'"), std::string::npos);
      EXPECT_NE(refusal([&] { call->GetInt(c.index); }).find("'" + c.text + "'"), std::string::npos);
    }
    if (c.number) {
      EXPECT_EQ(call->GetDouble(c.index), *c.number);
    } else {
      EXPECT_NE(refusal([&] { call->GetDouble(c.index); }).find("'" + c.text + "'"), std::string::npos);
    }
  }
  // 2^64 - 1 needs 64 bits of precision, which the 80-bit long double of x86 has and a double with
  // its 53 does not. The check therefore relies on the platform's long double.
  EXPECT_EQ(call->GetBigDecimal(1), 18446744073709551615.0L);
  EXPECT_NE(refusal([&] { call->GetFloat(1); }).find("'18446744073709551615'"), std::string::npos);
  // 12.5 is 25/2 and exact in a float as well, so here the narrow type is no reason to refuse.
  EXPECT_EQ(call->GetFloat(4), 12.5f);
}

TEST(ASACallable, AnUnknownProcedureIsReported) {
  Ref<TZASAConnection> connection = Connection(MakeDatabase(kSchema));
  Ref<IZCallableStatement> call = connection->PrepareCall("nowhere");
  // The name is not checked by PrepareCall; the error appears when the call is executed.
  EXPECT_THROW(call->ExecuteUpdatePrepared(), EZSQLException);
}

TEST(ASACallable, FurtherResultSetsUntilTheLast) {
  Ref<TZASAConnection> connection = Connection(MakeDatabase(kSchema));
  Ref<IZCallableStatement> call = connection->PrepareCall("q");
  call->SetResultSetConcurrency(rcReadOnly);
  call->SetResultSetType(rtForwardOnly);
  Ref<IZResultSet> result = call->ExecuteQuery("");
  EXPECT_EQ(Ids(*result), (std::vector<int>{1, 2}));
  dblib_probe::Reset();
  EXPECT_TRUE(call->GetMoreResults());
  // The next set may have other columns, so the cursor is described again before its rows are
  // read.
  EXPECT_EQ(CallsOf("dbpp_describe_cursor").size(), 1u);
  // The result from the first set now reads the second one; GetMoreResults moves it on instead of
  // handing out another object.
  ASSERT_TRUE(result->Next());
  EXPECT_EQ(result->GetString(2), "z");
  EXPECT_FALSE(result->Next());
  EXPECT_FALSE(call->GetMoreResults());
  // One resume reached q#2 and the other learned that nothing follows.
  EXPECT_EQ(CallsOf("dbpp_resume").size(), 2u);

  // A plain statement reaches them alike; one with a single result does not
  // ask.
  Ref<IZStatement> statement = connection->NewStatement(nullptr);
  EXPECT_EQ(Ids(*statement->ExecuteQuery("call q")), (std::vector<int>{1, 2}));
  EXPECT_TRUE(statement->GetMoreResults());
  EXPECT_FALSE(statement->GetMoreResults());
  statement->ExecuteQuery("SELECT id FROM items");
  dblib_probe::Reset();
  EXPECT_FALSE(statement->GetMoreResults());
  // A SELECT has a single result, so the answer is known without a resume being sent to the
  // server.
  EXPECT_TRUE(CallsOf("dbpp_resume").empty());
}

}  // namespace
