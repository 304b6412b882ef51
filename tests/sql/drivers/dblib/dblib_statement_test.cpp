// DB-Library statements through FreeTDS against the responder: every count
// and result set of a batch in the server's order, the server's row count
// after a statement without one, the texts sent, server errors, and
// procedure calls with their parameters, output values and return status.

#include "tests/sql/drivers/dblib/dblib_test_support.h"

#include <cstdint>
#include <fstream>
#include <string>

#include "platform/rtl/datetime.h"
#include "platform/rtl/text.h"
#include "sql/core/dbc/abstract_statement.h"
#include "sql/core/dbc/blobs.h"
#include "sql/core/sql_exception.h"
#include "sql/drivers/dblib/dblib_statement.h"
#include "tests/sql/core/output_reads.h"
#include "tests/sql/dataset/error_of.h"

namespace dblib_test {
namespace {

class StatementTest : public ResponderTest {
protected:
  Ref<IZDBLibConnection> OpenWithTable(const char* protocol = "mssql") {
    Ref<IZDBLibConnection> connection = Open(protocol);
    connection->InternalExecuteStatement("create table t (id int)");
    return connection;
  }

  // Every result of the statement's last execution, in order: "rows 1,2" for
  // a result set, "count 3" for an update count.
  static std::vector<std::string> Results(IZStatement& statement, bool first) {
    std::vector<std::string> results;
    for (bool rows = first;; rows = statement.GetMoreResults()) {
      if (rows) {
        std::string ids;
        Ref<IZResultSet> set = statement.GetResultSet();
        while (set->Next()) ids += (ids.empty() ? "" : ",") + set->GetString(1);
        results.push_back("rows " + ids);
      } else if (statement.GetUpdateCount() != -1) {
        results.push_back("count " + std::to_string(statement.GetUpdateCount()));
      } else {
        break;
      }
    }
    return results;
  }
};

TEST_F(StatementTest, BatchGivesEveryCountAndResultSetInOrder) {
  struct Case {
    const char* batch;
    std::vector<std::string> results;
  };
  const std::vector<Case> cases = {
      {"insert into t values (1); insert into t values (2); insert into t values (3)",
       {"count 1", "count 1", "count 1"}},
      {"select id from t; insert into t values (3); select id from t", {"rows 1,2", "count 1", "rows 1,2,3"}},
      {"insert into t values (3); select id from t; update t set id = id + 10",
       {"count 1", "rows 1,2,3", "count 3"}},
      {"update t set id = 5 where id = 1; select id from t; select id from t where id > 1",
       {"count 1", "rows 5,2", "rows 5,2"}},
      {"select id from t where id > 9; delete from t; insert into t values (7); select id from t",
       {"rows ", "count 2", "count 1", "rows 7"}},
      {"delete from t where id = 99; delete from t where id = 1", {"count 0", "count 1"}},
  };
  Ref<IZDBLibConnection> connection = OpenWithTable();
  Ref<IZStatement> statement = connection->CreateStatement();
  for (const Case& c : cases) {
    connection->InternalExecuteStatement("delete from t; insert into t values (1); insert into t values (2)");
    EXPECT_EQ(Results(*statement, statement->Execute(c.batch)), c.results) << c.batch;
    EXPECT_FALSE(statement->GetResultSet());
  }
  connection->InternalExecuteStatement("delete from t; insert into t values (1)");
  // A query gives the batch's last result set, an update its first count.
  Ref<IZResultSet> rows = statement->ExecuteQuery("insert into t values (2); select id * 10 as x from t order by id");
  ASSERT_TRUE(rows && rows->Next());
  EXPECT_EQ(rows->GetInt(1), 10);
  EXPECT_EQ(rows->GetMetadata()->GetColumnLabel(1), "x");
  EXPECT_EQ(statement->ExecuteUpdate("insert into t values (3); insert into t values (4); select id from t"), 1);
  statement->Close();
  EXPECT_EQ(Sqlite("select group_concat(id) from t"), "1,2,3,4");
}

TEST_F(StatementTest, UnclosedStatementsAndTheirQueuedResultsAreFreed) {
  Ref<IZDBLibConnection> connection = OpenWithTable();
  connection->InternalExecuteStatement("insert into t values (1)");
  auto references = [&] { return dynamic_cast<TInterfacedObject&>(*connection).RefCount(); };
  const int before = references();
  const char* batch = "select id from t; select id * 2 from t; select id * 3 from t";

  // One result taken, the others still queued, nothing closed.
  Ref<IZStatement> statement = connection->CreateStatement();
  ASSERT_TRUE(statement->Execute(batch));
  ASSERT_TRUE(statement->GetMoreResults());
  statement = nullptr;
  connection->InternalExecuteStatement("create procedure ids as select id from t; select id from t");
  Ref<IZCallableStatement> call = connection->PrepareCall("ids");
  ASSERT_TRUE(call->ExecutePrepared());
  call = nullptr;
  EXPECT_EQ(references(), before);

  // A result still held keeps its statement until it goes too.
  statement = connection->CreateStatement();
  ASSERT_TRUE(statement->Execute(batch));
  Ref<IZResultSet> rows = statement->GetResultSet();
  statement = nullptr;
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->GetInt(1), 1);
  EXPECT_GT(references(), before);
  rows = nullptr;
  EXPECT_EQ(references(), before);
}

TEST_F(StatementTest, StatementWithoutCountAsksTheServerForItsRowCount) {
  Ref<IZDBLibConnection> connection = OpenWithTable();
  Ref<IZStatement> statement = connection->CreateStatement();
  EXPECT_EQ(statement->ExecuteUpdate("insert into t values (1)"), 1);
  EXPECT_EQ(Requests().back(), "BATCH insert into t values (1)");
  EXPECT_EQ(statement->ExecuteUpdate("create table u (a int)"), 0);
  EXPECT_EQ(RequestsFrom("BATCH create table u"),
            (std::vector<std::string>{"BATCH create table u (a int)", "BATCH select @@rowcount"}));
  // A batch without rows gives no result set.
  EXPECT_FALSE(statement->ExecuteQuery("insert into t values (2)"));
}

TEST_F(StatementTest, SybaseDropsTheNullIsNullClause) {
  for (auto [protocol, sent] : {std::pair{"sybase", "BATCH select id from t where id = 1"},
                                std::pair{"mssql", "BATCH select id from t where id = 1 AND NULL IS NULL"}}) {
    Ref<IZDBLibConnection> connection = Open(protocol);
    connection->InternalExecuteStatement("create table if not exists t (id int)");
    ScopedLog log;
    connection->CreateStatement()->ExecuteQuery("select id from t where id = 1 AND NULL IS NULL");
    EXPECT_EQ(Requests().back(), sent) << protocol;
    EXPECT_EQ(log->Messages(lcExecute).front(), "select id from t where id = 1 AND NULL IS NULL");
  }
}

TEST_F(StatementTest, ServerErrorInABatchRaisesItsTextLoggedWithTheSql) {
  Ref<IZDBLibConnection> connection = OpenWithTable();
  Ref<IZStatement> statement = connection->CreateStatement();
  struct Case {
    const char* sql;
    const char* text;
    TZLoggingCategory category;
    const char* logged;
  };
  // An error of a later statement surfaces while the results are read.
  for (const Case& c : {Case{"raiserror('no such thing', 16, 1)", "no such thing \r", lcExecute, nullptr},
                        Case{"select * from nowhere", "Invalid object name 'nowhere'. \r", lcExecute, nullptr},
                        Case{"insert into t values (1); select nosuch from t", "Invalid column name 'nosuch'. \r",
                             lcOther, "FETCHRESULTS"}}) {
    ScopedLog log;
    const AnsiString error = PlatformError([&] { statement->ExecuteQuery(c.sql); });
    EXPECT_NE(error.find(c.text), AnsiString::npos) << error;
    ASSERT_FALSE(log->Events.empty());
    EXPECT_EQ(log->Events.back().Category, c.category);
    EXPECT_EQ(log->Events.back().Message, c.logged ? c.logged : c.sql);
  }
  // An informational message raises nothing.
  EXPECT_FALSE(statement->ExecuteQuery("raiserror('just so', 1, 1)"));
}

TEST_F(StatementTest, PreparedStatementSendsLiterals) {
  Ref<IZDBLibConnection> connection = Open();
  connection->InternalExecuteStatement("create table p (id int, name varchar(20))");
  connection->InternalExecuteStatement("insert into p values (5, 'O''Neil')");
  Ref<IZPreparedStatement> statement = connection->PrepareStatement("select id from p where id = ? and name = ? or ?");
  statement->SetInt(1, 5);
  statement->SetString(2, "O'Neil");
  Ref<IZResultSet> rows = statement->ExecuteQueryPrepared();
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->GetInt(1), 5);
  EXPECT_EQ(Requests().back(), "BATCH select id from p where id = 5 and name = 'O''Neil' or NULL");
}

TEST_F(StatementTest, ProcedureCallSendsParametersAndReadsOutputsAndStatus) {
  Ref<IZDBLibConnection> connection = OpenWithTable();
  connection->InternalExecuteStatement(
      "create procedure typed_outputs @i int output, @f float output, @m money output, @t datetime output, "
      "@d decimal(12,2) output, @s varchar(20) output as "
      "set @i = @i + 1; set @f = @f * 2; set @m = @m + 1; set @t = datetime(@t, '+1 month', '+1 second'); "
      "set @d = @d * 2; set @s = upper(@s) || '!'; insert into t values (@i); select id from t; return 7");
  Ref<IZCallableStatement> call = connection->PrepareCall("  typed_outputs\t");
  // Parameter 1 is the return status; the procedure's parameters follow.
  call->RegisterOutParameter(2, stInteger);
  call->RegisterOutParameter(3, stDouble);
  call->RegisterOutParameter(4, stDouble);
  call->RegisterOutParameter(5, stTimestamp);
  call->RegisterOutParameter(6, stDouble);
  call->RegisterOutParameter(7, stString);
  call->SetInt(2, 42);
  call->SetDouble(3, 2.5);
  call->SetDouble(4, 12.34);
  call->SetTimestamp(5, EncodeDate(2024, 1, 31) + EncodeTime(13, 5, 9, 0));
  call->SetDouble(6, -3.25);
  call->SetString(7, "ab");
  // FreeTDS hands out a procedure's result sets; the counts of its inner
  // statements stay with the server.
  ASSERT_TRUE(call->ExecutePrepared());
  ASSERT_TRUE(call->GetResultSet()->Next());
  EXPECT_EQ(call->GetResultSet()->GetInt(1), 43);
  EXPECT_EQ(Sqlite("select group_concat(id) from t"), "43");

  EXPECT_EQ(call->GetInt(1), 7);  // the return status
  EXPECT_EQ(call->GetInt(2), 43);
  EXPECT_DOUBLE_EQ(call->GetDouble(3), 5.0);
  EXPECT_DOUBLE_EQ(call->GetDouble(4), 13.34);
  EXPECT_NEAR(call->GetTimestamp(5), EncodeDate(2024, 3, 2) + EncodeTime(13, 5, 10, 0), 1e-8);
  EXPECT_DOUBLE_EQ(call->GetDouble(6), -6.5);
  EXPECT_EQ(call->GetString(7), "AB!");
  // What the server was sent, as it read it.
  EXPECT_EQ(RequestsFrom("RPC").front(), "RPC typed_outputs 42 output, 2.5 output, 12.34 output, "
                                         "'20240131 13:05:09:000' output, -3.25 output, 'ab' output");
}

// A text output parameter arrives in the session's code page, as a row's
// text does.
TEST_F(StatementTest, TextOutputParameterKeepsItsCzechLetters) {
  for (const char* flavour : {"mssql", "sybase"}) {
    SCOPED_TRACE(flavour);
    Ref<IZDBLibConnection> connection = Open(flavour);
    connection->InternalExecuteStatement("create procedure czech_" + std::string(flavour) +
                                         " @s nvarchar(20) output as set @s = @s || 'lu'");
    Ref<IZCallableStatement> call = connection->PrepareCall("czech_" + std::string(flavour));
    call->RegisterOutParameter(2, stString);
    call->SetString(2, Utf8ToAnsi(reinterpret_cast<const char*>(u8"Zž")));
    call->ExecutePrepared();
    EXPECT_EQ(AnsiToUtf8(call->GetString(2)), reinterpret_cast<const char*>(u8"Zžlu"));
    EXPECT_EQ(call->GetUnicodeString(2), u"Zžlu");
  }
}

// An output's getter gives its value exactly or refuses it naming the value
// and the output: a text that is no number or moment is never 0 or day 0, a
// fraction never cut, and a decimal's or bigint's digits never a
// neighbouring double.
TEST_F(StatementTest, ProcedureOutputsAreReadExactlyOrRefusedByName) {
  Ref<IZDBLibConnection> connection = Open();
  connection->InternalExecuteStatement(
      "create procedure outs @w varchar(30) output, @h varchar(30) output, @t varchar(30) output, "
      "@d decimal(38,2) output, @e decimal(38,0) output, @b bigint output, @y money output as set @w = @w");
  Ref<IZCallableStatement> call = connection->PrepareCall("outs");
  const std::string wide = "12345678901234567890123456789012345678";
  call->SetString(2, "12abc");
  call->SetString(3, "12.5");
  call->SetString(4, "2024-02-29 10:11:12");
  call->SetString(5, "12.50");
  call->SetString(6, wide);
  call->SetLong(7, 9007199254740993);
  call->SetString(8, "1.00");
  for (int i = 2; i <= 8; ++i) call->RegisterOutParameter(i, i == 7 ? stLong : stString);
  call->ExecutePrepared();
  using enum output_reads::OutputGetter;
  // Each read as ReadOutput gives it: "!" and the value quoted by a refusal.
  output_reads::ExpectOutputs(*call, {
      {2, "@w", kLong, "!12abc"},     {2, "@w", kDouble, "!12abc"},      {2, "@w", kTimestamp, "!12abc"},
      {3, "@h", kInt, "!12.5"},       {3, "@h", kDouble, "12.5"},        {4, "@t", kLong, "!2024-02-29 10:11:12"},
      {4, "@t", kTimestamp, "2024-02-29 10:11:12"},                      {5, "@d", kLong, "!12.50"},
      {5, "@d", kDouble, "12.5"},     {5, "@d", kBigDecimal, "12.5"},    {6, "@e", kBigDecimal, "!" + wide},
      {6, "@e", kDouble, "!" + wide}, {6, "@e", kLong, "!" + wide},      {7, "@b", kLong, "9007199254740993"},
      {7, "@b", kDouble, "!9007199254740993"},                           {8, "@y", kBoolean, "true"},
      {8, "@y", kDouble, "1"},
  });
}

// The most address space the process ever held, in kB.
long PeakAddressSpaceKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmPeak:", 0) == 0) return std::stol(line.substr(7));
  return -1;
}

// A text or date parameter reserves what its value needs, not the 2 GB of a
// "no limit" (a process under a memory limit could not make the call at
// all), and an input-only one is sent, not dropped for its length.
TEST_F(StatementTest, ATextOrDateParameterIsSentReservingOnlyWhatItsValueNeeds) {
  Ref<IZDBLibConnection> connection = Open();
  connection->InternalExecuteStatement(
      "create procedure stamp @s varchar(20) output, @t datetime output, @u varchar(20) as "
      "set @s = @s || @u; set @t = datetime(@t, '+1 day')");
  Ref<IZCallableStatement> call = connection->PrepareCall("stamp");
  call->RegisterOutParameter(2, stString);
  call->RegisterOutParameter(3, stTimestamp);
  call->SetString(2, "ab");
  call->SetTimestamp(3, EncodeDate(2024, 1, 31));
  call->SetString(4, "cd");
  const long before = PeakAddressSpaceKb();
  ASSERT_GT(before, 0);
  call->ExecutePrepared();
  EXPECT_LT(PeakAddressSpaceKb() - before, 256 * 1024);
  EXPECT_EQ(call->GetString(2), "abcd");
  EXPECT_NEAR(call->GetTimestamp(3), EncodeDate(2024, 2, 1), 1e-8);
  EXPECT_EQ(RequestsFrom("RPC").front(), "RPC stamp 'ab' output, '20240131 00:00:00:000' output, 'cd'");
}

// A decimal goes with every digit it holds, in a call and in a statement's
// literal: as a float the server would read 17 of them (2^63 is a double,
// whose shortest text 9.223372036854776E18 names another number).
TEST_F(StatementTest, DecimalsAreSentWithEveryDigit) {
  Ref<IZDBLibConnection> connection = Open();
  connection->InternalExecuteStatement("create table dd (v decimal(38,1))");
  connection->InternalExecuteStatement("create procedure exact @a decimal(38,1), @b decimal(38,1) as select 1");
  Ref<IZCallableStatement> call = connection->PrepareCall("exact");
  call->SetBigDecimal(2, 0x1p63L);
  call->SetBigDecimal(3, -12345678901234567.5L);
  call->ExecutePrepared();
  EXPECT_EQ(RequestsFrom("RPC").front(), "RPC exact '9223372036854775808', '-12345678901234567.5'");
  Ref<IZPreparedStatement> insert = connection->PrepareStatement("insert into dd values (?)");
  insert->SetBigDecimal(1, 0x1p63L);
  insert->ExecuteUpdatePrepared();
  EXPECT_EQ(RequestsFrom("BATCH insert").front(), "BATCH insert into dd values (9223372036854775808)");
  // Digits a double lacks, in a statement's text too.
  insert->SetBigDecimal(1, -12345678901234567.5L);
  insert->ExecuteUpdatePrepared();
  EXPECT_EQ(RequestsFrom("BATCH insert").back(), "BATCH insert into dd values (-12345678901234567.5)");
}

// The responder keeps an exact number as text only in a table it made: in
// one the sqlite3 tool made, SQLite has rounded the value to a float before
// the responder sees it, so the write is refused by name and adds no row.
TEST_F(StatementTest, TheResponderKeepsNoExactNumberInATableItDidNotMake) {
  Ref<IZDBLibConnection> connection = Open();
  Sqlite("create table by_tool (v decimal(38,4))");
  const AnsiString error = PlatformError([&] {
    connection->InternalExecuteStatement("insert into by_tool values ('1234567890123456789012345678901234.5678')");
  });
  EXPECT_NE(error.find("Column v of table by_tool keeps its decimal(38,4) values as SQLite numbers"), AnsiString::npos)
      << error;
  EXPECT_EQ(Sqlite("select count(*) from by_tool"), "0");
}

// A text longer than a varchar's 8,000 bytes reaches the procedure whole.
TEST_F(StatementTest, ATextLongerThanAVarcharIsSentWhole) {
  Ref<IZDBLibConnection> connection = Open();
  connection->InternalExecuteStatement("create table lt (v text)");
  connection->InternalExecuteStatement("create procedure long_text @s text as insert into lt values (@s)");
  std::string text(9000, 'x');
  text.back() = 'z';
  Ref<IZCallableStatement> call = connection->PrepareCall("long_text");
  call->SetString(2, text);
  call->ExecutePrepared();
  EXPECT_EQ(Sqlite("select length(v) || substr(v, -1) from lt"), "9000z");
}

// A parameter the library does not take fails the call by its number, and
// the half-built call never goes out ahead of the next one.
TEST_F(StatementTest, AParameterTheLibraryRefusesFailsTheCallByName) {
  Ref<IZDBLibConnection> connection = OpenWithTable();
  connection->InternalExecuteStatement("create procedure two @a int, @b int as insert into t values (isnull(@b, @a))");
  Ref<IZCallableStatement> call = connection->PrepareCall("two");
  call->SetInt(2, 1);
  call->SetNull(3, stUnicodeString);  // no type of the library's
  try {
    call->ExecutePrepared();
    ADD_FAILURE() << "a call went without its third parameter";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find("Parameter 3 could not be added to the call of two"), AnsiString::npos) << e.Message();
  }
  call->SetInt(2, 2);
  call->SetInt(3, 3);
  call->ExecutePrepared();
  EXPECT_EQ(Sqlite("select group_concat(id) from t"), "3");
  EXPECT_EQ(RequestsFrom("RPC").size(), 1u);
}

TEST_F(StatementTest, ProcedureCallSendsInputsNullsAndWideIntegers) {
  Ref<IZDBLibConnection> connection = OpenWithTable();
  connection->InternalExecuteStatement(
      "create procedure wide @a int, @b bigint output, @c int as "
      "set @b = @b + @a; return isnull(@c, -5)");
  Ref<IZCallableStatement> call = connection->PrepareCall("wide");
  call->SetInt(2, 1);
  call->RegisterOutParameter(3, stLong);
  call->SetLong(3, 5000000000LL);
  call->SetNull(4, stInteger);
  call->ExecutePrepared();
  EXPECT_EQ(call->GetLong(3), 5000000001LL);
  EXPECT_EQ(call->GetInt(1), -5);
  EXPECT_EQ(RequestsFrom("RPC").front(), "RPC wide 1, 5000000000 output, None");
}

// An integer parameter reaches the procedure as the number it is, judged by
// what the responder read: a bigint beyond 32 bits on either side goes in
// eight bytes. One its type cannot hold is refused by its number and nothing
// is sent, never cut to the type's bytes (-1 as the tinyint 255, 40000 as the
// smallint -25536); one the procedure's own type cannot hold is refused by
// the server, on the call and the literal path alike.
TEST_F(StatementTest, IntegerParametersArriveWholeOrAreRefusedByName) {
  Ref<IZDBLibConnection> connection = Open();
  connection->InternalExecuteStatement("create table w (v bigint)");
  connection->InternalExecuteStatement("create procedure big_in @b bigint as insert into w values (@b)");
  connection->InternalExecuteStatement("create procedure tiny_in @t tinyint as insert into w values (@t)");
  connection->InternalExecuteStatement("create procedure small_in @s smallint as insert into w values (@s)");
  auto calls = [&] {
    std::vector<std::string> rpc;
    for (const std::string& request : Requests())
      if (request.rfind("RPC", 0) == 0) rpc.push_back(request);
    return rpc;
  };
  Ref<IZCallableStatement> call = connection->PrepareCall("big_in");
  std::vector<std::string> sent;
  const std::int64_t values[] = {-2147483649LL, INT64_MIN, -2147483648LL, 2147483647LL, 2147483648LL, INT64_MAX};
  for (std::int64_t value : values) {
    call->SetLong(2, value);
    call->ExecutePrepared();
    sent.push_back("RPC big_in " + std::to_string(value));
  }
  EXPECT_EQ(calls(), sent);
  EXPECT_EQ(Sqlite("select group_concat(v, ' ') from w"),
            "-2147483649 -9223372036854775808 -2147483648 2147483647 2147483648 9223372036854775807");

  connection->InternalExecuteStatement("delete from w");
  call = connection->PrepareCall("tiny_in");
  for (std::int8_t value : {-1, -128}) {
    call->SetByte(2, value);
    try {
      call->ExecutePrepared();
      ADD_FAILURE() << "sent " << int{value};
    } catch (const EZSQLException& e) {
      EXPECT_EQ(e.Message(),
                "Parameter 2: The number " + std::to_string(value) + " is beyond the range of a tinyint");
    }
  }
  call->SetByte(2, 127);
  call->ExecutePrepared();
  sent.push_back("RPC tiny_in 127");
  // A value typed by the caller rather than by a setter's width.
  auto* typed = dynamic_cast<TZAbstractPreparedStatement*>(call.get());
  const auto number = [](std::int64_t value) {
    TZVariant variant;
    DefaultVarManager()->SetAsInteger(variant, value);
    return variant;
  };
  typed->SetInParam(2, stByte, number(200));
  call->ExecutePrepared();
  sent.push_back("RPC tiny_in 200");
  const struct {
    TZSQLType type;
    std::int64_t value;
    const char* typeName;
  } beyond[] = {{stByte, 256, "a tinyint"}, {stShort, 40000, "a smallint"}, {stShort, -32769, "a smallint"},
                {stInteger, 2147483648LL, "an int"}};
  call = connection->PrepareCall("small_in");
  typed = dynamic_cast<TZAbstractPreparedStatement*>(call.get());
  for (const auto& b : beyond) {
    typed->SetInParam(2, b.type, number(b.value));
    try {
      call->ExecutePrepared();
      ADD_FAILURE() << "sent " << b.value;
    } catch (const EZSQLException& e) {
      EXPECT_EQ(e.Message(),
                "Parameter 2: The number " + std::to_string(b.value) + " is beyond the range of " + b.typeName);
    }
  }
  EXPECT_EQ(calls(), sent);
  EXPECT_EQ(Sqlite("select group_concat(v, ' ') from w"), "127 200");
  // A smallint's 300 given to a tinyint procedure parameter: the server refuses it.
  call = connection->PrepareCall("tiny_in");
  call->SetShort(2, 300);
  const AnsiString overflow = "Arithmetic overflow error for data type tinyint, value = 300.";
  EXPECT_NE(PlatformError([&] { call->ExecutePrepared(); }).find(overflow), AnsiString::npos);
  Ref<IZPreparedStatement> literal = connection->PrepareStatement("exec tiny_in ?");
  literal->SetShort(1, 300);
  EXPECT_NE(PlatformError([&] { literal->ExecuteUpdatePrepared(); }).find(overflow), AnsiString::npos);
  EXPECT_EQ(Sqlite("select group_concat(v, ' ') from w"), "127 200");
}

// The library sends a procedure parameter of length 0 as NULL: the empty
// text is refused by name with nothing sent, never stored as a zero
// character; a blank reaches the procedure, and an empty output comes back
// empty.
TEST_F(StatementTest, AnEmptyTextParameterIsRefusedByNameNeverSentAsAZeroCharacter) {
  Ref<IZDBLibConnection> connection = Open();
  connection->InternalExecuteStatement("create table e (v varchar(10))");
  connection->InternalExecuteStatement(
      "create procedure put_text @s varchar(10), @o varchar(10) output as insert into e values (@s); set @o = ''");
  Ref<IZCallableStatement> call = connection->PrepareCall("put_text");
  call->RegisterOutParameter(3, stString);
  call->SetString(3, "x");
  const std::size_t sent = Requests().size();
  call->SetString(2, "");
  try {
    call->ExecutePrepared();
    ADD_FAILURE() << "the empty text was sent";
  } catch (const EZSQLException& e) {
    EXPECT_EQ(e.Message(), "Parameter 2: the empty text cannot be sent to a procedure, which would take it as NULL");
  }
  EXPECT_EQ(Requests().size(), sent);
  call->SetString(2, " ");
  call->ExecutePrepared();
  EXPECT_EQ(Sqlite("select '[' || v || ']' || hex(v) from e"), "[ ]20");
  EXPECT_EQ(call->GetString(3), "");
  EXPECT_FALSE(call->IsNull(3));
}

// A value no literal or call form carries is refused before anything is
// sent, never stripped or sent as NULL; the session goes on.
TEST_F(StatementTest, ValuesWithoutAFormAreRefusedBeforeAnythingIsSent) {
  Ref<IZDBLibConnection> connection = OpenWithTable();
  connection->InternalExecuteStatement("create procedure keep @b varbinary(8) as insert into t values (1)");
  Ref<IZPreparedStatement> insert = connection->PrepareStatement("insert into t values (len(?))");
  insert->SetBlob(1, stAsciiStream, TZAbstractBlob::CreateWithData("a\0b", 3));
  const std::size_t sent = Requests().size();
  EXPECT_EQ(ErrorOf<EZSQLException>([&] { insert->ExecuteUpdatePrepared(); }),
            "The text holds a zero character, which a statement's literal cannot carry");
  Ref<IZCallableStatement> call = connection->PrepareCall("keep");
  call->SetBytes(2, TByteDynArray{1, 2});
  EXPECT_EQ(ErrorOf<EZSQLException>([&] { call->ExecutePrepared(); }),
            "Parameter 2: a value of type Bytes cannot be sent to a procedure");
  EXPECT_EQ(Requests().size(), sent);
  call->SetNull(2, stBytes);
  call->ExecutePrepared();
  EXPECT_EQ(Sqlite("select group_concat(id) from t"), "1");
}

// A date's literal has no time of day: a date parameter given one is refused
// by the value and the parameter before anything is sent, as by the other
// drivers, never stored as its day alone.
TEST_F(StatementTest, ADateParameterWithATimeOfDayIsRefusedByName) {
  Ref<IZDBLibConnection> connection = OpenWithTable();
  connection->InternalExecuteStatement("create procedure on_day @d datetime as insert into t values (1)");
  const TDateTime noon = EncodeDate(2024, 2, 29) + EncodeTime(12, 0, 0, 0);
  const std::size_t sent = Requests().size();
  Ref<IZPreparedStatement> insert = connection->PrepareStatement("insert into t values (?)");
  insert->SetDate(1, noon);
  EXPECT_EQ(ErrorOf<EZSQLException>([&] { insert->ExecuteUpdatePrepared(); }),
            "The value 2024-02-29 12:00:00 of parameter 1 has a time of day, which a date drops");
  Ref<IZCallableStatement> call = connection->PrepareCall("on_day");
  call->SetDate(2, noon);
  EXPECT_EQ(ErrorOf<EZSQLException>([&] { call->ExecutePrepared(); }),
            "The value 2024-02-29 12:00:00 of parameter 2 has a time of day, which a date drops");
  EXPECT_EQ(Requests().size(), sent);
  call->SetDate(2, EncodeDate(2024, 2, 29));
  call->ExecutePrepared();
  EXPECT_EQ(RequestsFrom("RPC").back(), "RPC on_day '20240229'");
}

// A bit output comes back as the flag it is, never as NULL.
TEST_F(StatementTest, ABitOutputIsReadAsItsFlag) {
  Ref<IZDBLibConnection> connection = Open();
  connection->InternalExecuteStatement("create procedure flag @b bit output as set @b = 1");
  Ref<IZCallableStatement> call = connection->PrepareCall("flag");
  call->RegisterOutParameter(2, stBoolean);
  call->SetBoolean(2, false);
  call->ExecutePrepared();
  EXPECT_FALSE(call->IsNull(2));
  EXPECT_TRUE(call->GetBoolean(2));
  EXPECT_EQ(call->GetString(2), "True");
}

// An output of a type the call has no number or date form for comes back as
// the library's text of it, never as NULL; the groups the server sends
// little-endian come out in the order written.
TEST_F(StatementTest, AUniqueidentifierOutputIsReadAsItsText) {
  Ref<IZDBLibConnection> connection = Open();
  connection->InternalExecuteStatement(
      "create procedure ident @g uniqueidentifier output as set @g = '0E984725-C51C-4BF4-9960-E1C80E27ABA0'");
  Ref<IZCallableStatement> call = connection->PrepareCall("ident");
  call->RegisterOutParameter(2, stString);
  call->SetString(2, "{00112233-4455-6677-8899-aabbccddeeff}");
  call->ExecutePrepared();
  EXPECT_FALSE(call->IsNull(2));
  EXPECT_EQ(call->GetString(2), "0E984725-C51C-4BF4-9960-E1C80E27ABA0");
}

TEST_F(StatementTest, CallOfAnUnknownProcedureRaisesTheServersText) {
  Ref<IZDBLibConnection> connection = OpenWithTable();
  Ref<IZCallableStatement> call = connection->PrepareCall("no_such_proc");
  const AnsiString error = PlatformError([&] { call->ExecutePrepared(); });
  EXPECT_NE(error.find("Could not find stored procedure 'no_such_proc'."), AnsiString::npos) << error;
}

}  // namespace
}  // namespace dblib_test
