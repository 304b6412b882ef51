// The ADO driver's statements against both ODBC drivers: which texts open
// recordsets, counts and batches, native parameters (out of order, 64-bit,
// empty texts and byte arrays, Czech text, dates, NULL), a stored function's
// return value, and failures logged with their SQL.

#include <gtest/gtest.h>

#include "platform/rtl/datetime.h"
#include "platform/rtl/text.h"
#include "sql/core/sysutils.h"
#include "sql/core/dbc/driver_manager.h"
#include "sql/drivers/ado/ado_plain_driver.h"
#include "sql/drivers/ado/ado_statement.h"
#include "tests/sql/core/log_recorder.h"
#include "tests/sql/drivers/ado/ado_test_support.h"

namespace {

using namespace ado_test;

// A prepared statement whose command a test may look into.
class InspectedStatement : public TZAdoPreparedStatement {
public:
  InspectedStatement(const Ref<IZAdoConnection>& connection, const AnsiString& sql)
      : TZAdoPreparedStatement(MakeRef<TZAdoPlainDriver>(), connection, sql, nullptr) {}
  Ref<_Command> Command() const { return command_; }
};

class AdoStatement : public testing::TestWithParam<Peer> {
protected:
  PeerDatabase db{GetParam()};
  Ref<IZAdoConnection> connection = db.DriverConnect();

  bool IsPostgreSQL() const { return GetParam() == Peer::PostgreSQL; }

  // A table of ids 1 .. count.
  std::string Numbers(int count) {
    const std::string table = db.Table("numbers");
    connection->InternalExecuteStatement("CREATE TABLE " + table + " (id integer, name varchar(20))");
    for (int id = 1; id <= count; ++id)
      connection->InternalExecuteStatement("INSERT INTO " + table + " VALUES (" + std::to_string(id) + ", 'n" +
                                           std::to_string(id) + "')");
    return table;
  }

  static std::vector<int> Ids(const Ref<IZResultSet>& resultSet) {
    std::vector<int> ids;
    while (resultSet && resultSet->Next()) ids.push_back(resultSet->GetInt(1));
    return ids;
  }
};

// ODBC's date structures count years from 1: a moment before that is
// refused by name, not stored as a year of zeros.
TEST_P(AdoStatement, AMomentBeforeYearOneIsRefusedByName) {
  const std::string table = db.Table("bc");
  connection->InternalExecuteStatement("CREATE TABLE " + table + " (stamp timestamp)");
  Ref<IZPreparedStatement> insert = connection->PrepareStatement("INSERT INTO " + table + " VALUES (?)");
  insert->SetTimestamp(1, EncodeDate(1, 1, 1) - 1.5);
  EXPECT_EQ(ErrorOf([&] { insert->ExecuteUpdatePrepared(); }),
            "[22008] A date before year 1 cannot be passed to the data source.");
  EXPECT_EQ(db.Oracle("SELECT count(*) FROM " + table), "0");
}

TEST_P(AdoStatement, TextsOpenRecordsetsByTheirFirstWordAndCountChanges) {
  const std::string table = Numbers(3);
  Ref<IZStatement> statement = connection->CreateStatement();

  EXPECT_TRUE(statement->Execute("  select id from " + table + " order by id"));
  EXPECT_EQ(Ids(statement->GetResultSet()), (std::vector<int>{1, 2, 3}));

  EXPECT_EQ(statement->ExecuteUpdate("UPDATE " + table + " SET id = id + 10 WHERE id > 1"), 2);
  EXPECT_EQ(statement->ExecuteUpdate("SELECT id FROM " + table + " WHERE id = 1"), -1);
  EXPECT_EQ(Ids(statement->GetResultSet()), std::vector<int>{1});

  // Not a SELECT by its first word, yet it gives rows.
  const AnsiString rowsWithoutSelect = IsPostgreSQL() ? "(select 1)" : "WITH x AS (SELECT 1) SELECT * FROM x";
  EXPECT_TRUE(statement->Execute(rowsWithoutSelect));
  EXPECT_EQ(Ids(statement->GetResultSet()), std::vector<int>{1});
  statement->Close();
}

TEST_P(AdoStatement, QueryOfABatchSkipsTheCountsBeforeItsRows) {
  if (!IsPostgreSQL()) GTEST_SKIP() << "the SQLite driver runs one statement per text";
  const std::string table = Numbers(2);
  Ref<IZStatement> statement = connection->CreateStatement();
  Ref<IZResultSet> rows =
      statement->ExecuteQuery("update " + table + " set id = id * 5; select id from " + table + " order by id");
  EXPECT_EQ(Ids(rows), (std::vector<int>{5, 10}));
  statement->Close();  // a statement and its result set hold each other
}

TEST_P(AdoStatement, FailuresRaiseTheDriversErrorLoggedWithTheirSql) {
  ScopedLog log;
  Ref<IZStatement> statement = connection->CreateStatement();
  const AnsiString sql = "SELECT * FROM ado_no_such_table";
  const AnsiString error = ErrorOf([&] { statement->ExecuteQuery(sql); });
  ASSERT_EQ(error.substr(0, 1), "[") << error;
  EXPECT_EQ(error.substr(6, 2), "] ") << error;
  ASSERT_FALSE(log->Events.empty());
  const TZLoggingEvent& event = log->Events.back();
  EXPECT_EQ(event.Category, lcExecute);
  EXPECT_EQ(event.Message, sql);
  EXPECT_EQ(event.ErrorText, error);

  // A closed statement has no command left to run or fill.
  Ref<IZCallableStatement> closed = connection->PrepareCall("ado_none");
  closed->Close();
  const AnsiString closedError = "[08003] Operation is not allowed when the object is closed.";
  EXPECT_EQ(ErrorOf([&] { closed->SetInt(1, 1); }), closedError);
  EXPECT_EQ(ErrorOf([&] { closed->ExecutePrepared(); }), closedError);
  statement->Close();
}

TEST_P(AdoStatement, ParametersSetOutOfOrderLandInTheirColumns) {
  const std::string table = db.Table("params");
  connection->InternalExecuteStatement("CREATE TABLE " + table + " (a integer, b varchar(10), c integer)");
  Ref<IZPreparedStatement> insert = connection->PrepareStatement("INSERT INTO " + table + " VALUES (?, ?, ?)");
  insert->SetInt(3, 30);
  insert->SetInt(1, 10);
  insert->SetString(2, "twenty");
  EXPECT_EQ(insert->ExecuteUpdatePrepared(), 1);
  // The values stay with the command: only the changed one is set again.
  insert->SetInt(1, 11);
  insert->ExecuteUpdatePrepared();
  EXPECT_EQ(db.Oracle("SELECT a, b, c FROM " + table + " ORDER BY a"), "10|twenty|30\n11|twenty|30");
  insert->Close();
}

TEST_P(AdoStatement, ParametersAppendedWhereTheProviderCountsNoMarkersKeepTheirPositions) {
  // A command whose markers the data source never counted (its collection
  // built by hand) still puts parameter N at position N - 1.
  const std::string table = db.Table("placeholders");
  connection->InternalExecuteStatement("CREATE TABLE " + table + " (a integer, b integer, c integer)");
  auto statement = MakeRef<InspectedStatement>(connection, "INSERT INTO " + table + " VALUES (?, ?, ?)");
  statement->Command()->Parameters()->Append(
      statement->Command()->CreateParameter("mine", adInteger, adParamInput, 0, Variant(1)));
  statement->SetInt(3, 3);
  statement->SetInt(2, 2);
  Ref<Parameters> parameters = statement->Command()->Parameters();
  ASSERT_EQ(parameters->Count(), 3);
  EXPECT_EQ(parameters->Item(1)->Name(), "P2");
  EXPECT_EQ(parameters->Item(2)->Name(), "P3");
  EXPECT_EQ(parameters->Item(2)->Value().AsInteger(), 3);
  statement->ExecuteUpdatePrepared();
  EXPECT_EQ(db.Oracle("SELECT a, b, c FROM " + table), "1|2|3");
  statement->Close();
}

TEST_P(AdoStatement, ParameterValuesRoundTrip) {
  const std::string table = db.Table("vals");
  connection->InternalExecuteStatement("CREATE TABLE " + table +
                                       " (big bigint, name varchar(40), empty_text varchar(5), day date, "
                                       "nada integer, raw " + (IsPostgreSQL() ? "bytea" : "blob") + ", wide varchar(10))");
  auto insert = MakeRef<InspectedStatement>(connection, "INSERT INTO " + table + " VALUES (?, ?, ?, ?, ?, ?, ?)");
  const std::int64_t big = std::int64_t(1) << 40;
  insert->SetLong(1, big);
  insert->SetString(2, "Žluťoučký kůň úpěl");
  insert->SetString(3, "");
  insert->SetDate(4, EncodeDate(2026, 2, 28));
  insert->SetNull(5, stInteger);
  insert->SetBytes(6, TByteDynArray{});
  insert->SetUnicodeString(7, u"Ďábel");
  Ref<Parameters> parameters = insert->Command()->Parameters();
  EXPECT_EQ(parameters->Item(0)->Type(), adBigInt);
  EXPECT_EQ(parameters->Item(2)->Size(), 1);
  // An empty byte value is an empty array, no NULL.
  EXPECT_FALSE(VarIsNull(parameters->Item(5)->Value()));
  EXPECT_EQ(parameters->Item(5)->Type(), adLongVarBinary);
  insert->ExecuteUpdatePrepared();

  const std::string name = reinterpret_cast<const char*>(u8"Žluťoučký kůň úpěl");
  const std::string yes = IsPostgreSQL() ? "t" : "1";
  // A date goes as ADO's date, which holds a time of day too.
  const std::string day = IsPostgreSQL() ? "day" : "date(day)";
  EXPECT_EQ(db.Oracle("SELECT big, name, empty_text = '', " + day + ", nada IS NULL, length(raw), wide FROM " + table),
            "1099511627776|" + name + "|" + yes + "|2026-02-28|" + yes + "|0|" +
                reinterpret_cast<const char*>(u8"Ďábel"));

  Ref<IZPreparedStatement> select = connection->PrepareStatement("SELECT big, name FROM " + table + " WHERE big = ?");
  select->SetLong(1, big);
  Ref<IZResultSet> row = select->ExecuteQueryPrepared();
  ASSERT_TRUE(row->Next());
  EXPECT_EQ(row->GetLong(1), big);
  EXPECT_EQ(row->GetString(2), "Žluťoučký kůň úpěl");
  select->Close();
  insert->Close();
}

// The flag reads as the same flag, number and text by every getter, as the
// function's result column does.
TEST_P(AdoStatement, StoredFunctionReturnsItsBoolean) {
  if (!IsPostgreSQL()) GTEST_SKIP() << "SQLite has no stored functions";
  db.Oracle("CREATE OR REPLACE FUNCTION ado_is_positive(x integer) RETURNS boolean AS 'SELECT $1 > 0' LANGUAGE SQL");
  for (const TZSQLType registered : {stBoolean, stString}) {
    Ref<IZCallableStatement> call = connection->PrepareCall("ado_is_positive");
    call->RegisterOutParameter(1, registered);
    for (const int x : {5, -5}) {
      SCOPED_TRACE(x);
      call->SetInt(2, x);
      call->ExecuteUpdatePrepared();
      Ref<IZResultSet> column =
          connection->CreateStatement()->ExecuteQuery("SELECT ado_is_positive(" + std::to_string(x) + ")");
      ASSERT_TRUE(column->Next());
      EXPECT_EQ(call->GetBoolean(1), x > 0);
      EXPECT_FALSE(call->WasNull());
      EXPECT_EQ(call->GetInt(1), x > 0 ? 1 : 0);
      EXPECT_EQ(call->GetString(1), column->GetString(1));
      EXPECT_EQ(call->GetUnicodeString(1), column->GetUnicodeString(1));
      EXPECT_EQ(call->GetString(1), x > 0 ? "True" : "False");
    }
    EXPECT_TRUE(call->IsNull(2));  // not registered as output
    call->Close();
  }
}

// A function's value comes back as the server holds it: text the code page
// lacks stays wide, a moment before 1899-12-30 keeps its time of day, an
// exact number keeps all its digits; one longer than its room is refused by
// name, and so is a wide text read in the code page.
TEST_P(AdoStatement, OutputParametersComeBackWhole) {
  if (!IsPostgreSQL()) GTEST_SKIP() << "SQLite has no stored functions";
  struct Case {
    const char* type;
    std::string value;
    TZSQLType registered;
  };
  const Case cases[] = {
      {"text", reinterpret_cast<const char*>(u8"Ďábel жук"), stUnicodeString},
      {"varchar(40)", reinterpret_cast<const char*>(u8"Žluťoučký kůň"), stString},
      {"timestamp", "1850-03-04 05:06:07.5", stTimestamp},
      {"timestamp", "1899-12-29 23:59:59.999999", stTimestamp},
      {"timestamp", "0001-01-01 12:00:00.5", stTimestamp},
      {"numeric(38,10)", "1234567890123456789012345678.0123456789", stBigDecimal},
      {"numeric", "-0.00000000000000000001", stBigDecimal},
  };
  auto read = [](IZCallableStatement& call, TZSQLType type) -> std::string {
    if (type == stTimestamp) return SqlTimestampText(call.GetTimestamp(1));
    if (type == stBigDecimal) return call.GetString(1);
    return WideToUtf8(call.GetUnicodeString(1));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.value);
    db.Oracle(std::string("DROP FUNCTION IF EXISTS ado_out_value(integer); CREATE FUNCTION ado_out_value(x integer) RETURNS ") + c.type +
              " AS $$SELECT '" + c.value + "'::" + c.type + "$$ LANGUAGE SQL");
    Ref<IZCallableStatement> call = connection->PrepareCall("ado_out_value");
    call->RegisterOutParameter(1, c.registered);
    call->SetInt(2, 1);
    call->ExecuteUpdatePrepared();
    EXPECT_EQ(read(*call, c.registered), c.value);
    if (c.registered == stUnicodeString) {
      EXPECT_EQ(ErrorOf([&] { call->GetString(1); }),
                "The text holds the character U+0436, which the connection's code page cannot carry");
    }
    call->Close();
  }
  // The last microsecond of the calendar, which a day number would round
  // into a day past its end, is refused by name.
  db.Oracle("CREATE OR REPLACE FUNCTION ado_out_last(x integer) RETURNS timestamp AS "
            "$$SELECT '9999-12-31 23:59:59.999999'::timestamp$$ LANGUAGE SQL");
  Ref<IZCallableStatement> last = connection->PrepareCall("ado_out_last");
  last->RegisterOutParameter(1, stTimestamp);
  last->SetInt(2, 1);
  const std::string refusal = ErrorOf([&] {
    last->ExecuteUpdatePrepared();
    last->GetTimestamp(1);
  });
  EXPECT_TRUE(refusal.starts_with("[22008] The value '9999-12-31 23:59:59.999999") &&
              refusal.ends_with(" is no moment a day number holds")) << refusal;
  last->Close();
  db.Oracle("CREATE OR REPLACE FUNCTION ado_out_long(x integer) RETURNS text AS $$SELECT repeat('x', 9000)$$ "
            "LANGUAGE SQL");
  Ref<IZCallableStatement> call = connection->PrepareCall("ado_out_long");
  call->RegisterOutParameter(1, stString);
  call->SetInt(2, 1);
  EXPECT_EQ(ErrorOf([&] { call->ExecuteUpdatePrepared(); }).substr(0, 7), "[22001]");
  call->Close();
  db.Oracle("DROP FUNCTION ado_out_value(integer); DROP FUNCTION ado_out_last(integer); DROP FUNCTION ado_out_long(integer)");
}

INSTANTIATE_TEST_SUITE_P(Peers, AdoStatement, testing::Values(Peer::SQLite, Peer::PostgreSQL), PeerName);

}  // namespace
