// Statements and result sets against the throwaway server: parameters as
// literals checked with psql and the server log, update counts, scrolling,
// updatable results and server errors.

#include <gtest/gtest.h>

#include "platform/rtl/datetime.h"
#include "platform/rtl/streams.h"
#include "sql/core/dbc/abstract_statement.h"
#include "sql/core/sql_exception.h"
#include "sql/core/variant.h"
#include "tests/sql/drivers/equal_rows.h"
#include "tests/sql/drivers/postgresql/postgresql_test_support.h"

namespace {

using namespace pg_test;

// A u8 literal has type char8_t in C++20 and doesn't convert to std::string, so the cast reads the
// same bytes as plain chars. Expected psql output is built this way, as UTF-8 whatever charset
// plain literals have. The string ends at the first NUL.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// The counter is an int because a char could never reach the limit of 256. The order 0 to 255 must
// match HexOfAllBytes, and since the very first byte is NUL, code that took the value for a C
// string would find it empty.
AnsiString AllBytes() {
  AnsiString bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

// Spells the bytes of AllBytes the way the server's encode(..., 'hex') does: two lower-case digits
// a byte, high half first. Byte 171 gives digits[10] and digits[11], "ab"; the whole is 512
// characters.
std::string HexOfAllBytes() {
  std::string hex;
  const char* digits = "0123456789abcdef";
  for (int i = 0; i < 256; ++i) hex += {digits[i / 16], digits[i % 16]};
  return hex;
}

// Each logged line is searched by itself, so a part that runs over a line break is not found.
bool LoggedContains(IZPostgreSQLConnection* connection, const std::string& part) {
  for (const std::string& line : Logged(connection))
    if (line.find(part) != std::string::npos) return true;
  return false;
}

TEST(PostgreSQLStatement, ParametersReachTheServerAsTheirValues) {
  MakeTable("st_params", "id int, t text, b bytea, d date, tm time, ts timestamp, flag bool, num numeric(12,4), "
                         "u text");
  Ref<IZPostgreSQLConnection> connection = Connect({"codepage=WIN1250"});
  Ref<IZPreparedStatement> insert = connection->PrepareStatement(
      "INSERT INTO st_params (id, t, b, d, tm, ts, flag, num, u) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  insert->SetInt(1, 1);
  // The text joins letters outside ASCII with a backslash and quotes, so one value exercises both
  // code page conversion and escaping.
  insert->SetString(2, "Kůň \\ 'úpěl'");
  // The stream is a local of the test and outlives the execution below, so it makes no difference
  // whether it is read when bound or when sent.
  TStringStream bytes(AllBytes());
  insert->SetBinaryStream(3, &bytes);
  insert->SetDate(4, EncodeDate(2007, 3, 1));
  insert->SetTime(5, EncodeTime(13, 5, 9, 0));
  // A date is a whole number of days and a time a fraction of a day, so their sum is one moment.
  insert->SetTimestamp(6, EncodeDate(2007, 3, 1) + EncodeTime(23, 59, 58, 0));
  insert->SetBoolean(7, true);
  // 1234.5625 is 1234 + 9/16, exact in binary, and its four decimals fit numeric(12,4), so no
  // rounding can blur the comparison.
  insert->SetBigDecimal(8, 1234.5625L);
  insert->SetUnicodeString(9, u"Žluťoučký");
  EXPECT_EQ(insert->ExecuteUpdatePrepared(), 1);

  const struct {
    const char* expression;
    std::string expected;
  } cases[] = {
      {"t", Utf8(u8"Kůň \\ 'úpěl'")},
      {"encode(b, 'hex')", HexOfAllBytes()},
      {"d", "2007-03-01"},
      {"tm", "13:05:09"},
      {"ts", "2007-03-01 23:59:58"},
      {"flag", "t"},
      {"num", "1234.5625"},
      {"u", Utf8(u8"Žluťoučký")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Psql(std::string("SELECT ") + c.expression + " FROM st_params WHERE id = 1"), c.expected)
        << c.expression;
  // The stored date would look the same without the cast; only the log shows that the literal was
  // sent with its type.
  EXPECT_TRUE(LoggedContains(connection.get(), "'2007-03-01'::date"));

  // Read back through the driver, in the system's code page.
  Ref<IZResultSet> back = connection->CreateStatement()->ExecuteQuery("SELECT t, u FROM st_params WHERE id = 1");
  ASSERT_TRUE(back->Next());
  EXPECT_EQ(back->GetString(1), "Kůň \\ 'úpěl'");
  EXPECT_EQ(back->GetUnicodeString(2), u"Žluťoučký");

  // Nulls of every type, and FALSE.
  insert->ClearParameters();
  insert->SetInt(1, 2);
  // Indexes 1 and 7 are left out because id and flag get real values. The other seven are all
  // bound as string nulls, whatever type their columns have.
  for (int i : {2, 3, 4, 5, 6, 8, 9}) insert->SetNull(i, stString);
  insert->SetBoolean(7, false);
  insert->ExecuteUpdatePrepared();
  // num_nulls counts the seven null columns and psql puts a bar between fields, hence "7|f".
  EXPECT_EQ(Psql("SELECT num_nulls(t, b, d, tm, ts, num, u), flag FROM st_params WHERE id = 2"), "7|f");
}

// The caller may switch the session to standard strings at any time; texts,
// text streams and bytes still arrive exactly, and a dollar-quoted string in
// the statement is text, not a place for parameters.
TEST(PostgreSQLStatement, ParametersKeepTheirTextWhicheverStringRulesTheSessionUses) {
  MakeTable("st_rules", "rules text, id int, t text, a text, b bytea, d text");
  Ref<IZPostgreSQLConnection> connection = Connect({"codepage=WIN1250"});
  const struct {
    AnsiString value;
    std::string stored;
  } values[] = {{"C:\\dir\\", "C:\\dir\\"},
                {"it's ?", "it's ?"},
                {"\\047 \\\\ \\x41", "\\047 \\\\ \\x41"},
                {"Kůň \\ 'úpěl'", Utf8(u8"Kůň \\ 'úpěl'")},
                {"$$ ? $$", "$$ ? $$"}};
  // The second "on" checks the way back from "off" on the same connection. It stores the rows of
  // the first run again, which is why the query below selects DISTINCT.
  for (const char* rules : {"on", "off", "on"}) {
    connection->CreateStatement()->ExecuteUpdate(AnsiString("SET standard_conforming_strings = ") + rules);
    Ref<IZPreparedStatement> insert = connection->PrepareStatement(
        "INSERT INTO st_rules VALUES (?, ?, ?, ?, ?, $$it's ?$$ || $q$\\ '$$?$q$)");
    for (int id = 0; id < static_cast<int>(std::size(values)); ++id) {
      const AnsiString& value = values[id].value;
      TStringStream stream(value);
      insert->SetString(1, rules);
      insert->SetInt(2, id);
      insert->SetString(3, value);
      insert->SetAsciiStream(4, &stream);
      // The bytes go in unconverted, still in the code page of the value, so the check decodes
      // them with convert_from(b, 'WIN1250').
      insert->SetBytes(5, TByteDynArray(value.begin(), value.end()));
      EXPECT_EQ(insert->ExecuteUpdatePrepared(), 1) << rules << ' ' << value;
    }
  }
  // One line per value: each row stored the same in both rules' runs.
  std::string expected;
  for (int id = 0; id < static_cast<int>(std::size(values)); ++id) {
    const std::string& value = values[id].stored;
    expected += (id ? "\n" : "") + std::to_string(id) + '|' + value + '|' + value + '|' + value + "|it's ?\\ '$$?";
  }
  for (const char* rules : {"on", "off"})
    EXPECT_EQ(Psql(std::string("SELECT DISTINCT id, t, a, convert_from(b, 'WIN1250'), d FROM st_rules WHERE rules = '") +
                   rules + "' ORDER BY id"),
              expected)
        << rules;
}

// The caller's own literals are cut as the session reads them: with standard
// strings 'C:\' ends at its quote, so the "?" after it is a parameter; an
// escape string and a name with a backslash read alike under both rules, and
// a binary stream keeps every byte.
TEST(PostgreSQLStatement, CallersLiteralsEndWhereTheSessionEndsThem) {
  MakeTable("st_literals", "rules text, a text, p text, b text, q text, \"n\\\" text, bs bytea");
  Ref<IZPostgreSQLConnection> connection = Connect();
  // Both spellings mean the same three characters, C:\. With standard strings the backslash is an
  // ordinary character; without them it has to be doubled, or it would escape the closing quote.
  const struct {
    const char* rules;
    const char* path;  // 'C:\' as this session reads it
  } sessions[] = {{"on", "'C:\\'"}, {"off", "'C:\\\\'"}};
  for (const auto& session : sessions) {
    connection->CreateStatement()->ExecuteUpdate(AnsiString("SET standard_conforming_strings = ") + session.rules);
    // Of the six question marks the one inside the E'' string is text, which leaves the five
    // parameters bound below. Taking \' for the end of that string, or the backslash in the quoted
    // column name for an escape, would shift the numbering.
    Ref<IZPreparedStatement> insert = connection->PrepareStatement(
        AnsiString("INSERT INTO st_literals (rules, a, p, b, q, \"n\\\", bs) VALUES (?, ") + session.path +
        ", ?, E'it\\'s \\\\ ?', ?, ?, ?)");
    insert->SetString(1, session.rules);
    insert->SetString(2, "p'\\");
    insert->SetString(3, "?");
    insert->SetString(4, "n");
    TStringStream bytes(AllBytes());
    insert->SetBinaryStream(5, &bytes);
    EXPECT_EQ(insert->ExecuteUpdatePrepared(), 1) << session.rules;
  }
  // "off" sorts before "on", and the two rows differ in nothing but that first field.
  EXPECT_EQ(Psql("SELECT rules, a, p, b, q, \"n\\\" FROM st_literals ORDER BY rules"),
            "off|C:\\|p'\\|it's \\ ?|?|n\non|C:\\|p'\\|it's \\ ?|?|n");
  // DISTINCT folds the two sessions' values into one line only if both stored identical bytes.
  EXPECT_EQ(Psql("SELECT DISTINCT encode(bs, 'hex') FROM st_literals"), HexOfAllBytes());
}

TEST(PostgreSQLStatement, APostThatWouldReachTwoEqualRowsChangesNothing) {
  MakeTable("st_twins", "a int, b varchar(20)");
  Ref<IZPostgreSQLConnection> connection = Connect();
  // The shared check works through the driver's connection and gets psql as a separate way to look
  // at the table.
  equal_rows::ExpectEqualRowsLeftAlone(connection.get(), "st_twins", [](const std::string& sql) { return Psql(sql); });
}

// With "oidasblob" bytea columns are read and set as bytes, NUL included.
TEST(PostgreSQLStatement, BytesWithOidAsBlobKeepEveryByte) {
  MakeTable("st_bytes", "id int, b bytea");
  Ref<IZPostgreSQLConnection> connection = Connect({"oidasblob=true"});
  Ref<IZPreparedStatement> insert = connection->PrepareStatement("INSERT INTO st_bytes VALUES (1, ?)");
  const AnsiString bytes = AllBytes();
  insert->SetBytes(1, TByteDynArray(bytes.begin(), bytes.end()));
  insert->ExecuteUpdatePrepared();
  EXPECT_EQ(Psql("SELECT encode(b, 'hex') FROM st_bytes"), HexOfAllBytes());

  Ref<IZResultSet> read = connection->CreateStatement()->ExecuteQuery("SELECT b FROM st_bytes");
  ASSERT_TRUE(read->Next());
  EXPECT_EQ(read->GetMetadata()->GetColumnType(1), stBytes);
  const TByteDynArray back = read->GetBytes(1);
  EXPECT_EQ(AnsiString(back.begin(), back.end()), bytes);
}

// A value without a declared type is quoted as a text, never left out.
TEST(PostgreSQLStatement, UndeclaredParametersAreQuotedTexts) {
  Ref<IZPostgreSQLConnection> connection = Connect();
  Ref<IZPreparedStatement> select = connection->PrepareStatement("SELECT ?::text, ?::int");
  // The cast reaches SetInParam on the implementing class, where the type can be given as
  // stUnknown.
  auto* statement = dynamic_cast<TZAbstractPreparedStatement*>(select.get());
  ASSERT_TRUE(statement);
  TZVariant text, number;
  DefaultVarManager()->SetAsString(text, "it's");
  DefaultVarManager()->SetAsInteger(number, 7);
  statement->SetInParam(1, stUnknown, text);
  // The number is expected to travel as a quoted text, and the ::int in the query turns it back
  // into 7.
  statement->SetInParam(2, stUnknown, number);
  Ref<IZResultSet> row = select->ExecuteQueryPrepared();
  ASSERT_TRUE(row->Next());
  EXPECT_EQ(row->GetString(1), "it's");
  EXPECT_EQ(row->GetInt(2), 7);
}

TEST(PostgreSQLStatement, MissingParametersAreRefused) {
  Ref<IZPostgreSQLConnection> connection = Connect();
  Ref<IZPreparedStatement> select = connection->PrepareStatement("SELECT ?, ?");
  select->SetInt(1, 1);
  try {
    // Only the first of the two parameters is bound, so the call has to throw; FAIL is reached if
    // it returns.
    select->ExecuteQueryPrepared();
    FAIL() << "ran with a missing parameter";
  } catch (const EZSQLException& e) {
    EXPECT_EQ(e.Message(), "Input parameter count is less then expected");
  }
}

TEST(PostgreSQLStatement, CountsAndResultsOfEachKindOfStatement) {
  MakeTable("st_counts", "id int, c char(5), v varchar(10), flag bool");
  // The server pads 'ab' to five characters in the char(5) column, while varchar keeps its two
  // trailing blanks as data. Reading them back must give "ab" for the first and "ab  " for the
  // second.
  Psql("INSERT INTO st_counts VALUES (1, 'ab', 'ab  ', true), (2, 'x', 'x', false), (3, 'y', 'y', NULL)");
  Ref<IZPostgreSQLConnection> connection = Connect();
  Ref<IZStatement> statement = connection->CreateStatement();
  // The ids become 11 to 13, so the row inserted later as 14 sorts last and the reads below keep
  // their order.
  EXPECT_EQ(statement->ExecuteUpdate("UPDATE st_counts SET id = id + 10"), 3);
  EXPECT_EQ(statement->ExecuteUpdate("SET search_path = public"), 0);

  // False means that the statement gave no result set; the number of rows is then asked for
  // separately.
  EXPECT_FALSE(statement->Execute("INSERT INTO st_counts VALUES (14, 'z', 'z', true)"));
  EXPECT_EQ(statement->GetUpdateCount(), 1);
  ASSERT_TRUE(statement->Execute("SELECT c, v, flag FROM st_counts ORDER BY id"));
  Ref<IZResultSet> rows = statement->GetResultSet();
  ASSERT_TRUE(rows);
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->GetString(1), "ab");
  EXPECT_EQ(rows->GetString(2), "ab  ");
  EXPECT_TRUE(rows->GetBoolean(3));
  ASSERT_TRUE(rows->Next());
  EXPECT_FALSE(rows->GetBoolean(3));
  ASSERT_TRUE(rows->Next());
  // A null flag reads as false, just like the stored false a row earlier. WasNull tells them apart
  // and refers to the latest value read, so it must follow at once.
  EXPECT_FALSE(rows->GetBoolean(3));
  EXPECT_TRUE(rows->WasNull());
  // The statement and its last result set hold each other until closed.
  statement->Close();
}

TEST(PostgreSQLStatement, MovesToAbsoluteRows) {
  Ref<IZPostgreSQLConnection> connection = Connect();
  Ref<IZResultSet> rows =
      connection->CreateStatement()->ExecuteQuery("SELECT g FROM generate_series(1, 5) AS g ORDER BY g");
  // The moves run in order on one result of five rows, each starting where the last one ended.
  // Negative targets count from the end, so -1 is row 5, while -7 falls before the first row and
  // gives 0. Target 6 stops just after the last row and returns false, but 7 is too far and leaves
  // the position at 2.
  const struct {
    int to;
    bool result;
    int row;
  } moves[] = {{3, true, 3}, {-1, true, 5}, {-7, false, 0}, {6, false, 6}, {2, true, 2}, {7, false, 2}};
  for (const auto& move : moves) {
    EXPECT_EQ(rows->MoveAbsolute(move.to), move.result) << move.to;
    EXPECT_EQ(rows->GetRow(), move.row) << move.to;
  }
  rows->MoveAbsolute(-1);
  EXPECT_EQ(rows->GetInt(1), 5);
  rows->MoveAbsolute(6);
  EXPECT_THROW(rows->GetInt(1), EZSQLException);  // "Row data is not available"

  Ref<IZStatement> limited = connection->CreateStatement();
  // The limit must be set before the query runs. It cuts five rows to two, and the refused move to
  // row 3 leaves the position on row 2.
  limited->SetMaxRows(2);
  Ref<IZResultSet> two = limited->ExecuteQuery("SELECT g FROM generate_series(1, 5) AS g");
  EXPECT_TRUE(two->MoveAbsolute(2));
  EXPECT_FALSE(two->MoveAbsolute(3));
  EXPECT_EQ(two->GetRow(), 2);
}

TEST(PostgreSQLStatement, ForwardOnlyResultsReadForward) {
  Ref<IZPostgreSQLConnection> connection = Connect();
  Ref<IZStatement> statement = connection->CreateStatement();
  statement->SetResultSetType(rtForwardOnly);
  Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT g FROM generate_series(1, 3) AS g ORDER BY g");
  int sum = 0;
  while (rows->Next()) sum += rows->GetInt(1);
  EXPECT_EQ(sum, 6);
  EXPECT_THROW(rows->First(), EZSQLException);
}

// The cached rows keep long values whole, and a text column serves as key.
TEST(PostgreSQLStatement, UpdatableResultsWriteBackOverATextKey) {
  MakeTable("st_live", "k text PRIMARY KEY, v varchar");
  // Three hundred characters in a varchar without a declared length, so nothing about the column
  // tells the cache how much room the value needs.
  const std::string long_value(300, 'w');
  Psql("INSERT INTO st_live VALUES ('a', '" + long_value + "'), ('b', 'short')");
  Ref<IZPostgreSQLConnection> connection = Connect();
  Ref<IZStatement> statement = connection->CreateStatement();
  statement->SetResultSetConcurrency(rcUpdatable);
  Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT k, v FROM st_live ORDER BY k");
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->GetString(2), AnsiString(long_value));
  // This changes the cached row only; UpdateRow sends it to the server. Row b is there to show
  // that no other row is touched.
  rows->UpdateString(2, "changed");
  rows->UpdateRow();
  EXPECT_EQ(Psql("SELECT k || '=' || v FROM st_live ORDER BY k"), "a=changed\nb=short");
  EXPECT_TRUE(LoggedContains(connection.get(), "WHERE k='a'"));
}

TEST(PostgreSQLStatement, ServerErrorsRaiseAndTheConnectionStaysUsable) {
  // After an error PostgreSQL refuses further commands in the same transaction until it is rolled
  // back. Running both levels checks that neither leaves the connection in that state.
  for (TZTransactIsolationLevel level : {tiNone, tiReadCommitted}) {
    // Make is used here so that the isolation level can be set before the connection is opened.
    Ref<IZPostgreSQLConnection> connection = Make();
    connection->SetTransactIsolationLevel(level);
    connection->Open();
    Ref<IZStatement> statement = connection->CreateStatement();
    try {
      statement->ExecuteQuery("SELECT * FROM nosuch");
      FAIL() << "no error";
    } catch (const EZSQLException& e) {
      // rfind from position 0 can match only at the start, so this is a prefix test and the
      // message may go on after it.
      EXPECT_EQ(e.Message().rfind("SQL Error: ERROR:  relation \"nosuch\" does not exist", 0), 0u) << e.Message();
      // 42P01 is PostgreSQL's SQLSTATE for an undefined table.
      EXPECT_EQ(e.StatusCode(), "42P01");
    }
    // The statement that has just failed is used again, so it must be as usable as the connection.
    Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT 42");
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(rows->GetInt(1), 42);
  }
}

}  // namespace
