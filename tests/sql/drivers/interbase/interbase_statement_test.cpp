// The statements, result set and blob on the embedded engine: which
// executions hand out rows and which count them, that no client statement
// is left behind (MON$STATEMENTS seen from another attachment), stored
// procedures called both ways, the native cursor's limits, blobs read on
// demand, and cached results posted back through the resolver.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "sql/core/dbc/cached_result_set.h"
#include "sql/core/sql_exception.h"
#include "sql/drivers/interbase/interbase_result_set.h"
#include "sql/drivers/interbase/interbase_statement.h"
#include "tests/sql/core/output_reads.h"
#include "tests/sql/core/sql_error.h"
#include "tests/sql/drivers/interbase/interbase_test_support.h"
#include "tests/sql/drivers/narrow_floats.h"

namespace {

using namespace interbase_test;
using InterbaseStatement = AttachedTest;

Ref<IZStatement> ForwardOnly(IZConnection* connection) {
  Ref<IZStatement> statement = connection->CreateStatement();
  statement->SetResultSetType(rtForwardOnly);
  return statement;
}

TEST_F(InterbaseStatement, QueriesWithoutRowsAndFailuresLeaveNoStatement) {
  Attach(kCatalogueSchema);
  const std::int64_t before = StatementsOfOthers();
  Ref<IZStatement> statement = connection_->CreateStatement();
  EXPECT_EQ(SQLError([&] { statement->ExecuteQuery("INSERT INTO DEPT VALUES (2, 'two')"); }),
            "Cannot retrieve Resultset data");
  EXPECT_THROW(statement->ExecuteQuery("SELECT NOPE FROM DEPT"), EZSQLException);
  EXPECT_THROW(statement->ExecuteUpdate("INSERT INTO DEPT VALUES (1, 'twice')"), EZSQLException);
  EXPECT_THROW(statement->Execute("UPDATE EMP SET ID = NULL"), EZSQLException);
  EXPECT_EQ(SQLError([&] { statement->ExecuteUpdate("SET TRANSACTION"); }), "Statement is not allowed");
  Ref<IZPreparedStatement> prepared = connection_->PrepareStatement("SELECT * FROM EMP WHERE ID = ?");
  EXPECT_THROW(prepared->ExecuteQueryPrepared(), EZSQLException);  // no value for the marker
  EXPECT_EQ(StatementsOfOthers(), before);

  // A result set holds its statement until closed, and a second Close is harmless.
  Ref<IZResultSet> rows = ForwardOnly(connection_.get())->ExecuteQuery("SELECT ID FROM EMP");
  EXPECT_EQ(StatementsOfOthers(), before + 1);
  rows->Close();
  rows->Close();
  EXPECT_EQ(StatementsOfOthers(), before);
  EXPECT_EQ(SQLError([&] { rows->Next(); }), "Operation is not allowed for closed dataset");
}

TEST_F(InterbaseStatement, UpdateCountsAndWhatExecuteReports) {
  Attach(kCatalogueSchema, "autocommit=true");
  Ref<IZStatement> statement = connection_->CreateStatement();
  EXPECT_EQ(statement->ExecuteUpdate("UPDATE EMP SET SALARY = SALARY + 1 WHERE ID > 2"), 3);
  EXPECT_EQ(statement->GetUpdateCount(), 3);
  // Committed at once: another attachment sees it.
  {
    Ref<IZInterbase6Connection> other = Connection();
    other->Open();
    EXPECT_EQ(QueryInteger(other.get(), "SELECT CAST(SUM(SALARY) AS BIGINT) FROM EMP WHERE ID > 2"), 1203);
  }
  EXPECT_EQ(statement->ExecuteUpdate("CREATE TABLE NEWONE (A INTEGER)"), -1);

  EXPECT_TRUE(statement->Execute("SELECT NAME FROM EMP ORDER BY ID"));
  Ref<IZResultSet> rows = statement->GetResultSet();
  ASSERT_TRUE(rows);
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->GetString(1), "Ann");
  EXPECT_TRUE(statement->Execute("EXECUTE PROCEDURE ADD_ONE(1, 2)"));
  ASSERT_TRUE(statement->GetResultSet());
  ASSERT_TRUE(statement->GetResultSet()->Next());
  EXPECT_EQ(statement->GetResultSet()->GetInt(1), 4);
  // A narrow getter refuses a number it cannot hold, never its low bits.
  EXPECT_TRUE(statement->Execute(
      "SELECT CAST(70000 AS BIGINT), CAST(-129 AS INTEGER), CAST(4294967296 AS BIGINT) FROM RDB$DATABASE"));
  ASSERT_TRUE(statement->GetResultSet()->Next());
  EXPECT_EQ(statement->GetResultSet()->GetInt(1), 70000);
  EXPECT_THROW(statement->GetResultSet()->GetShort(1), Exception);
  EXPECT_THROW(statement->GetResultSet()->GetByte(2), Exception);
  EXPECT_THROW(statement->GetResultSet()->GetInt(3), Exception);
  EXPECT_TRUE(statement->Execute("SELECT NAME FROM EMP WHERE ID = 1 FOR UPDATE WITH LOCK"));
  ASSERT_TRUE(statement->GetResultSet());
  ASSERT_TRUE(statement->GetResultSet()->Next());
  EXPECT_EQ(statement->GetResultSet()->GetString(1), "Ann");
  EXPECT_FALSE(statement->Execute("DELETE FROM EMP WHERE ID = 5"));
  EXPECT_FALSE(statement->GetResultSet());
  EXPECT_EQ(statement->GetUpdateCount(), 1);
  EXPECT_EQ(statement->ExecuteUpdate("COMMIT"), -1);
}

TEST_F(InterbaseStatement, ProcedureTexts) {
  Attach("");
  const struct {
    int inputs;
    bool select;
    const char* sql;
  } cases[] = {
      {2, false, "EXECUTE PROCEDURE P(?,?)"},
      {2, true, "SELECT * FROM P(?,?)"},
      {0, false, "EXECUTE PROCEDURE P"},
      {0, true, "SELECT * FROM P"},
  };
  for (const auto& c : cases) {
    auto call = MakeRef<TZInterbase6CallableStatement>(connection_, "P", nullptr);
    for (int i = 1; i <= c.inputs; ++i) call->SetInt(i, i);
    call->RegisterOutParameter(c.inputs + 1, stInteger);  // an output position without a value
    call->TrimInParameters();
    EXPECT_EQ(call->GetProcedureSql(c.select), c.sql);
  }
}

TEST_F(InterbaseStatement, ProceduresCalledBothWays) {
  Attach(kCatalogueSchema);
  const std::int64_t before = StatementsOfOthers();
  Ref<IZCallableStatement> call = connection_->PrepareCall("ADD_ONE");
  call->SetInt(1, 20);
  call->SetInt(2, 21);
  call->RegisterOutParameter(3, stInteger);
  EXPECT_TRUE(call->ExecutePrepared());
  EXPECT_EQ(call->GetInt(1), 42);
  EXPECT_EQ(call->GetString(2), "sum");
  // A blob output has its own text, not the column's before it.
  EXPECT_EQ(call->GetString(3), "note 42");
  call->ExecuteUpdatePrepared();
  EXPECT_EQ(call->GetInt(1), 42);

  Ref<IZCallableStatement> rows = connection_->PrepareCall("COUNT_UP");
  rows->SetResultSetType(rtForwardOnly);
  rows->SetInt(1, 3);
  Ref<IZResultSet> result = rows->ExecuteQueryPrepared();
  ASSERT_TRUE(result);
  std::vector<int> seen;
  while (result->Next()) seen.push_back(result->GetInt(1));
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  result->Close();

  // A procedure without outputs cannot be selected from; the refusal
  // keeps no statement either.
  EXPECT_THROW(connection_->PrepareCall("NOTHING")->ExecuteQueryPrepared(), EZSQLException);
  EXPECT_EQ(connection_->PrepareCall("NOTHING")->ExecuteUpdatePrepared(), -1);
  EXPECT_EQ(StatementsOfOthers(), before);
}

// A procedure's output is read exactly or refused naming the value and the
// output, as the native cursor reads a column: a text that is no number or
// moment is never 0 or day 0, a fraction never cut, a NUMERIC or BIGINT a
// double cannot hold never its neighbour.
TEST_F(InterbaseStatement, OutputGettersGiveTheValueExactlyOrRefuseItByName) {
  Attach("SET TERM ^;\n"
         "CREATE PROCEDURE OUTS RETURNS (W VARCHAR(30), H VARCHAR(30), T VARCHAR(30), D NUMERIC(18,4), "
         "  C NUMERIC(9,2), B BIGINT, F DOUBLE PRECISION)\n"
         "AS BEGIN W = '12abc'; H = '12.5'; T = '2024-02-29 10:11:12'; D = 12345678901234.5678; C = 12.5;\n"
         "  B = 9007199254740993; F = 2.5; END^\n"
         "SET TERM ;^\n");
  Ref<IZCallableStatement> call = connection_->PrepareCall("OUTS");
  call->ExecutePrepared();
  using enum output_reads::OutputGetter;
  // Each read as ReadOutput gives it: "!" and the value quoted by a refusal.
  output_reads::ExpectOutputs(*call, {
      {1, "W", kLong, "!12abc"},       {1, "W", kDouble, "!12abc"},      {1, "W", kTimestamp, "!12abc"},
      {2, "H", kInt, "!12.5"},         {2, "H", kDouble, "12.5"},        {3, "T", kLong, "!2024-02-29 10:11:12"},
      {3, "T", kTimestamp, "2024-02-29 10:11:12"},                      {4, "D", kDouble, "!12345678901234.5678"},
      {4, "D", kBigDecimal, "12345678901234.5678"},                     {4, "D", kLong, "!12345678901234.5678"},
      {5, "C", kLong, "!12.5"},        {5, "C", kDouble, "12.5"},        {5, "C", kFloat, "12.5"},
      {6, "B", kLong, "9007199254740993"},                              {6, "B", kDouble, "!9007199254740993"},
      {7, "F", kLong, "!2.5"},         {7, "F", kDouble, "2.5"},
  });
}

// A NUMERIC whose digits a double rounds to a short number (the double of
// 1.00000000000000001 is 1) is no float; a moment's date is its day, after
// noon and before day 0 too: on the native cursor as in the cached rows.
TEST_F(InterbaseStatement, GetFloatOfADecimalAndGetDateOfAMomentGiveTheValueOrRefuseIt) {
  Attach("CREATE TABLE G (N NUMERIC(18,17), T TIMESTAMP);"
         "INSERT INTO G VALUES (1.00000000000000001, '2024-02-29 18:00:00');"
         "INSERT INTO G VALUES (0.5, '1850-03-04 18:00:00');");
  for (TZResultSetType type : {rtForwardOnly, rtScrollInsensitive}) {
    SCOPED_TRACE(type == rtForwardOnly ? "native" : "cached");
    Ref<IZStatement> statement = connection_->CreateStatement();
    statement->SetResultSetType(type);
    Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT N, T FROM G ORDER BY T DESC");
    ASSERT_TRUE(rows->Next());
    EXPECT_NE(SQLError([&] { rows->GetFloat(1); }).find("'1.00000000000000001' of column N"), AnsiString::npos);
    EXPECT_EQ(rows->GetDate(2), EncodeDate(2024, 2, 29));
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(rows->GetFloat(1), 0.5f);
    EXPECT_EQ(rows->GetDate(2), EncodeDate(1850, 3, 4));
  }
}

// A moment, a time or a date output reads as text as its column does: with
// its fraction of a second, a time without a day, a date without a time.
TEST_F(InterbaseStatement, MomentOutputsReadAsTextKeepTheirFraction) {
  Attach("SET TERM ^;\n"
         "CREATE PROCEDURE MOMENTS RETURNS (T TIMESTAMP, M TIME, D DATE)\n"
         "AS BEGIN T = '9999-12-31 23:59:59.9999'; M = '23:59:59.9999'; D = '0001-01-01'; END^\n"
         "SET TERM ;^\n");
  Ref<IZCallableStatement> call = connection_->PrepareCall("MOMENTS");
  call->ExecutePrepared();
  EXPECT_EQ(call->GetString(1), "9999-12-31 23:59:59.9999");
  EXPECT_EQ(call->GetString(2), "23:59:59.9999");
  EXPECT_EQ(call->GetString(3), "0001-01-01");
}

TEST_F(InterbaseStatement, TheNativeCursor) {
  Attach(kCatalogueSchema);
  Ref<IZStatement> statement = ForwardOnly(connection_.get());
  Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT ID, ID + 1 AS NEXT_ID, RDB$DB_KEY FROM EMP");
  Ref<IZResultSetMetadata> metadata = rows->GetMetadata();
  EXPECT_FALSE(metadata->IsReadOnly(1));
  EXPECT_TRUE(metadata->IsReadOnly(2));
  EXPECT_TRUE(metadata->IsReadOnly(3));
  EXPECT_EQ(SQLError([&] { rows->MoveAbsolute(1); }), "Operation is not allowed in FORWARD ONLY mode");
  rows->Close();

  statement->SetMaxRows(2);
  rows = statement->ExecuteQuery("SELECT ID FROM EMP");
  EXPECT_TRUE(rows->Next());
  EXPECT_TRUE(rows->Next());
  EXPECT_FALSE(rows->Next());
  rows->Close();

  Ref<IZPreparedStatement> prepared = connection_->PrepareStatement("SELECT ID FROM EMP WHERE ID > ?");
  prepared->SetResultSetType(rtForwardOnly);
  prepared->SetInt(1, 3);
  ASSERT_TRUE(prepared->ExecutePrepared());
  Ref<IZResultSet> last = prepared->GetResultSet();
  const AnsiString cursor = last->GetCursorName();
  EXPECT_EQ(cursor.size(), 12u);
  EXPECT_EQ(cursor.find_first_not_of("0123456789"), AnsiString::npos) << cursor;
  int count = 0;
  while (last->Next()) ++count;
  EXPECT_EQ(count, 2);
  last->Close();
}

// A whole-number getter hands out the number stored or refuses it: a
// fraction is never cut, and the first value beyond a getter on either side
// is refused, on the native cursor and in the cached rows alike (2^63, a
// double exactly, is one past a 64-bit integer). GetFloat refuses a double
// beyond a float or too small for one.
TEST_F(InterbaseStatement, WholeNumberGettersRefuseAFractionAndTheFirstValueBeyondThem) {
  Attach("CREATE TABLE V (ID INTEGER, N NUMERIC(4,1), D DOUBLE PRECISION, I INTEGER, B BIGINT);"
         "INSERT INTO V VALUES (1, 999.9, 2.5, 128, 2147483648);"
         "INSERT INTO V VALUES (2, -0.5, 2e0 * 4611686018427387904, -129, -2147483649);"
         "INSERT INTO V VALUES (3, 12.0, -2.0, 32768, 2147483647);"
         "INSERT INTO V VALUES (4, 127.0, 0.0, -32769, -2147483648);"
         "INSERT INTO V VALUES (5, -128.0, 1.0, 127, 0);"
         "INSERT INTO V VALUES (6, 0.0, 1e300, 0, 0);"
         "INSERT INTO V VALUES (7, 0.0, -1e-300, 0, 0);");
  using Get = std::function<std::string(IZResultSet&, int)>;
  const Get byte = [](IZResultSet& r, int c) { return std::to_string(r.GetByte(c)); };
  const Get shortInt = [](IZResultSet& r, int c) { return std::to_string(r.GetShort(c)); };
  const Get integer = [](IZResultSet& r, int c) { return std::to_string(r.GetInt(c)); };
  const Get wide = [](IZResultSet& r, int c) { return std::to_string(r.GetLong(c)); };
  const Get flag = [](IZResultSet& r, int c) { return std::string(r.GetBoolean(c) ? "true" : "false"); };
  const Get single = [](IZResultSet& r, int c) { return std::to_string(r.GetFloat(c)); };
  const struct {
    int Id;
    const char* Column;
    Get Read;
    const char* Expected;  // the number, or "refused" and the value the refusal must name
  } cases[] = {
      {1, "N", integer, "refused 999.9"},  {1, "D", wide, "refused 2.5"},   {1, "D", flag, "refused 2.5"},
      {2, "N", wide, "refused -0.5"},      {3, "N", integer, "12"},         {3, "D", wide, "-2"},
      {4, "N", byte, "127"},               {5, "N", byte, "-128"},          {1, "I", byte, "refused 128"},
      {2, "I", byte, "refused -129"},      {5, "I", byte, "127"},           {3, "I", shortInt, "refused 32768"},
      {4, "I", shortInt, "refused -32769"}, {1, "B", integer, "refused 2147483648"},
      {2, "B", integer, "refused -2147483649"}, {3, "B", integer, "2147483647"}, {4, "B", integer, "-2147483648"},
      {2, "D", wide, "refused 9"},         {5, "D", flag, "true"},          {4, "D", flag, "false"},
      {6, "D", single, "refused 1E300"},   {7, "D", single, "refused -1E-300"}, {1, "D", single, "2.500000"},
  };
  for (TZResultSetType type : {rtForwardOnly, rtScrollInsensitive})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(c.Id) + c.Column + (type == rtForwardOnly ? " (native)" : " (cached)"));
      Ref<IZStatement> statement = connection_->CreateStatement();
      statement->SetResultSetType(type);
      Ref<IZResultSet> rows =
          statement->ExecuteQuery(AnsiString("SELECT ") + c.Column + " FROM V WHERE ID = " + std::to_string(c.Id));
      ASSERT_TRUE(rows->Next());
      const std::string expected = c.Expected;
      try {
        const std::string read = c.Read(*rows, 1);
        EXPECT_EQ(read, expected);
      } catch (const Exception& e) {
        const std::string message = e.Message().c_str();
        EXPECT_EQ(expected.rfind("refused ", 0), 0u) << message;
        // A named refusal quotes the value, on the native cursor and in the cache.
        EXPECT_NE(message.find("'" + expected.substr(8)), std::string::npos) << message;
      }
    }
}

// A whole number, a double or a decimal that a double or a float does not
// hold is refused by name on both result kinds, never read as a neighbour.
TEST_F(InterbaseStatement, ANumberADoubleOrFloatDoesNotHoldIsRefusedByName) {
  Attach("CREATE TABLE W (ID INTEGER, B BIGINT, I INTEGER, D DOUBLE PRECISION, N NUMERIC(18,3));"
         "INSERT INTO W VALUES (1, 9007199254740993, 16777217, 123456789.125, 123456789.125);"
         "INSERT INTO W VALUES (2, 16777216, 16777216, 0.1, 0.1);");
  auto q = [](const char* column, int id) { return std::string("SELECT ") + column + " FROM W WHERE ID = " + std::to_string(id); };
  const struct {
    const char* Column;
    std::vector<narrow_floats::Case> Cases;
  } columns[] = {
      {"B", {{q("B", 1), false, "!9007199254740993"}, {q("B", 1), true, "!9007199254740993"},
             {q("B", 2), true, "16777216"}}},
      {"I", {{q("I", 1), false, "16777217"}, {q("I", 1), true, "!16777217"}, {q("I", 2), true, "16777216"}}},
      {"D", {{q("D", 1), false, "123456789.125"}, {q("D", 1), true, "!123456789.125"}, {q("D", 2), true, "0.1"}}},
      {"N", {{q("N", 1), false, "123456789.125"}, {q("N", 1), true, "!123456789.125"}, {q("N", 2), true, "0.1"},
             {q("N", 2), false, "0.1"}}},
  };
  for (const auto& c : columns) narrow_floats::ExpectNarrowFloats(connection_.get(), c.Cases, c.Column);
}

TEST_F(InterbaseStatement, AfterTheLastRowTheClientIsNotAskedAgain) {
  Detach();
  Ref<CountingPlainDriver> counting = AttachCounting(kCatalogueSchema);
  Ref<IZResultSet> rows = ForwardOnly(connection_.get())->ExecuteQuery("SELECT ID FROM DEPT");
  while (rows->Next()) {
  }
  const int fetches = counting->fetches;
  EXPECT_FALSE(rows->Next());
  EXPECT_EQ(counting->fetches, fetches);
}

TEST_F(InterbaseStatement, UncachedBlobsReadOnFirstUseOnce) {
  Ref<CountingPlainDriver> counting = AttachCounting(kCatalogueSchema, "cashedblob=false");
  Ref<IZResultSet> rows = ForwardOnly(connection_.get())->ExecuteQuery("SELECT NOTE FROM EMP ORDER BY ID");
  ASSERT_TRUE(rows->Next());
  Ref<IZBlob> blob = rows->GetBlob(1);
  ASSERT_TRUE(blob);
  EXPECT_EQ(counting->blobOpens, 0);
  EXPECT_EQ(blob->GetLength(), 10);  // the length is the content's
  EXPECT_EQ(counting->blobOpens, 1);
  EXPECT_EQ(blob->GetString(), "first note");
  EXPECT_EQ(counting->blobOpens, 1);
  Ref<IZBlob> copy = blob->Clone();
  EXPECT_EQ(counting->blobOpens, 1);
  EXPECT_EQ(copy->GetString(), "first note");
  EXPECT_EQ(counting->blobOpens, 2);

  ASSERT_TRUE(rows->Next());
  EXPECT_FALSE(rows->GetBlob(1));
  EXPECT_TRUE(rows->WasNull());
}

TEST_F(InterbaseStatement, CachedResultsPostThroughTheResolver) {
  Attach(kCatalogueSchema);
  Ref<IZStatement> statement = connection_->CreateStatement();
  statement->SetResultSetConcurrency(rcUpdatable);
  Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT ID, NAME FROM DEPT");
  ASSERT_TRUE(Query<IZCachedResultSet>(rows));
  ASSERT_TRUE(rows->Next());
  rows->UpdateString(2, "first");
  rows->UpdateRow();
  rows->Close();
  EXPECT_NE(Outside("SELECT NAME FROM DEPT;\n").find("first"), std::string::npos);
}

TEST_F(InterbaseStatement, GeneratorsStepByTheirBlock) {
  Attach(kCatalogueSchema);
  Ref<IZSequence> sequence = connection_->CreateSequence("G1", 1);
  EXPECT_EQ(sequence->GetNextValue(), 1);
  EXPECT_EQ(sequence->GetNextValue(), 2);
  EXPECT_EQ(sequence->GetCurrentValue(), 2);
}

}  // namespace
