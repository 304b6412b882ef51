// The round-trip table on the embedded engine, a character that has no
// Windows-1250 form, and the texts of a session that names no character set.

#include "tests/sql/drivers/interbase/interbase_round_trip.h"
#include "tests/sql/drivers/named_refusals.h"

#include <functional>
#include <iterator>
#include <vector>

#include "platform/rtl/datetime.h"
#include "platform/rtl/text.h"
#include "sql/core/sysutils.h"

namespace {

using namespace interbase_test;

using InterbaseRoundTrip = RoundTripCase;

TEST_P(InterbaseRoundTrip, IsqlReadsWhatTheDriverWrote) { Run(Engine::Embedded); }

INSTANTIATE_TEST_SUITE_P(WritersAndCharacterSets, InterbaseRoundTrip, RoundTripCases(), RoundTripCaseName);

// A character the program's code page lacks is named, never turned into "?".
using InterbaseUtf8 = RoundTripTest;

TEST_F(InterbaseUtf8, ACharacterWithoutAWindows1250FormIsRefusedByName) {
  Ref<IZInterbase6Connection> connection = Prepare(Engine::Embedded, "UTF8", "RT");
  Ref<IZResultSet> rows =
      connection->CreateStatement()->ExecuteQuery("SELECT 'ž€' || _UTF8 x'E282AC' FROM RDB$DATABASE");
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->GetString(1), "ž€€");
  try {
    rows = connection->CreateStatement()->ExecuteQuery("SELECT _UTF8 x'E28691' AS ARROW FROM RDB$DATABASE");
    rows->Next();
    rows->GetString(1);
    ADD_FAILURE() << "read an arrow as Windows-1250";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "The value of column ARROW in row 1 holds the character U+2191, which has no Windows-1250 form");
  }
}

// A text blob of the character set NONE reaches a UTF8 session with its
// bytes as stored: one that is no UTF-8 is refused, naming its column and
// row, whether read as a text or a blob or fetched into the row cache; the
// row before it reads.
TEST_F(InterbaseUtf8, BytesThatAreNoUtf8AreRefusedByColumnAndRow) {
  Ref<IZInterbase6Connection> connection = Prepare(Engine::Embedded, "UTF8", "RT");
  const AnsiString select =
      "SELECT T FROM (SELECT 1 AS N, CAST(x'61C5BE' AS BLOB SUB_TYPE TEXT CHARACTER SET NONE) AS T"
      " FROM RDB$DATABASE UNION ALL SELECT 2, CAST(x'61E862' AS BLOB SUB_TYPE TEXT CHARACTER SET NONE)"
      " FROM RDB$DATABASE) ORDER BY N";
  const struct {
    const char* how;
    bool cached;
    std::function<void(IZResultSet&)> read;
  } reads[] = {
      {"as a text", false, [](IZResultSet& rows) { rows.GetString(1); }},
      {"as a blob", false, [](IZResultSet& rows) { rows.GetBlob(1)->GetString(); }},
      {"into the row cache", true, [](IZResultSet& rows) { rows.GetString(1); }},
  };
  for (const auto& read : reads) {
    SCOPED_TRACE(read.how);
    Ref<IZStatement> statement = connection->CreateStatement();
    statement->SetResultSetType(read.cached ? rtScrollInsensitive : rtForwardOnly);
    Ref<IZResultSet> rows = statement->ExecuteQuery(select);
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(rows->GetString(1), "a\x9E");  // ž
    try {
      rows->Next();
      read.read(*rows);
      ADD_FAILURE() << "read bytes that are no UTF-8";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "The value of column T in row 2 holds the byte 0xE8, which is no UTF-8");
    }
  }
}

// Columns of each character set a session of the set NONE meets: the
// texts each holds, written by isql-fb or read by it.
class InterbaseNoneSession : public RoundTripTest {
protected:
  // isql-fb on the fixture's server, given the script in UTF-8: it drops the
  // bytes beyond ASCII of a script in WIN1250.
  static void IsqlWrites(const AnsiString& script) {
    const std::string output =
        IsqlScript("SET NAMES UTF8;\nCONNECT " + ServedFile(FirebirdServer::Get().database) + ";\n" +
                   AnsiToUtf8(script));
    EXPECT_EQ(output.find("Statement failed"), std::string::npos) << output;
  }
};
constexpr char kSetsTable[] =
    " (N INTEGER, U VARCHAR(10) CHARACTER SET UTF8, W VARCHAR(10) CHARACTER SET WIN1250,"
    " B VARCHAR(10) CHARACTER SET NONE, C CHAR(4) CHARACTER SET UTF8, L BLOB SUB_TYPE TEXT CHARACTER SET UTF8,"
    " A VARCHAR(10) CHARACTER SET ISO8859_1);\nCOMMIT;\n";

// Such a session gets each column's text in the column's own set: UTF8 read
// as the program's text, WIN1250 and NONE as their bytes (a NONE column's
// bytes that Windows-1250 gives no character too); another set's byte beyond
// ASCII is refused naming the column and row, as is a character
// Windows-1250 lacks, alike as a text, a blob and in the row cache.
TEST_F(InterbaseNoneSession, EachColumnIsReadInItsOwnCharacterSet) {
  Ref<IZInterbase6Connection> connection = Prepare(Engine::Server, "NONE", "CSN");
  IsqlWrites(AnsiString("RECREATE TABLE CSN_R") + kSetsTable +
         "INSERT INTO CSN_R VALUES (1, 'žluť€', 'žluť€', x'61819062', 'ž', 'žluť€', 'abc');\n"
         "INSERT INTO CSN_R (N, U, L, A) VALUES (2, _UTF8 x'E28691', _UTF8 x'E28691', 'é');\nCOMMIT;\n");
  // The table is seen from a transaction that starts after it was made.
  connection->Close();
  connection->Open();
  const std::string arrow = " in row 2 holds the character U+2191, which has no Windows-1250 form";
  const struct {
    const char* column;
    bool blob;
    std::string refusal;
  } refused[] = {
      {"U", false, "The value of column U" + arrow},
      {"L", false, "The value of column L" + arrow},
      {"L", true, "The value of column L" + arrow},
      {"A", false, "The value of column A in row 2 holds the byte 0xE9 of its column's character set (number 21), "
                   "which a connection of the character set NONE does not convert to Windows-1250"},
  };
  for (TZResultSetType type : {rtForwardOnly, rtScrollInsensitive}) {
    SCOPED_TRACE(type == rtForwardOnly ? "native" : "cached");
    Ref<IZStatement> statement = connection->CreateStatement();
    statement->SetResultSetType(type);
    Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT U, W, B, C, L, A FROM CSN_R WHERE N = 1");
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(rows->GetString(1), "žluť€");
    EXPECT_EQ(rows->GetString(2), "žluť€");
    EXPECT_EQ(rows->GetString(3), "a\x81\x90" "b");
    EXPECT_EQ(rows->GetString(4), "ž");
    EXPECT_EQ(rows->GetString(5), "žluť€");
    EXPECT_EQ(rows->GetBlob(5)->GetString(), "žluť€");
    EXPECT_EQ(rows->GetString(6), "abc");
    // The row cache refuses the row as it reads it.
    for (const auto& r : refused) {
      SCOPED_TRACE(r.refusal);
      rows = statement->ExecuteQuery(std::string("SELECT ") + r.column + " FROM CSN_R ORDER BY N");
      ASSERT_TRUE(rows->Next());
      try {
        rows->Next();
        const AnsiString read = r.blob ? rows->GetBlob(1)->GetString() : rows->GetString(1);
        ADD_FAILURE() << "read " << read;
      } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), r.refusal);
      }
    }
  }
}

// Such a session writes each column's text in the column's own set: the
// program's text as UTF-8 into a UTF8 column and text blob, as its bytes
// into WIN1250 and NONE columns; another set's column takes plain ASCII and
// refuses a byte beyond it naming the value and the parameter, storing
// nothing. isql-fb reads the rows.
TEST_F(InterbaseNoneSession, EachColumnIsWrittenInItsOwnCharacterSet) {
  Ref<IZInterbase6Connection> connection = Prepare(Engine::Server, "NONE", "CSN");
  IsqlWrites(AnsiString("RECREATE TABLE CSN_W") + kSetsTable);
  connection->Close();
  connection->Open();
  Ref<IZPreparedStatement> insert = connection->PrepareStatement("INSERT INTO CSN_W VALUES (?, ?, ?, ?, ?, ?, ?)");
  insert->SetInt(1, 1);
  insert->SetString(2, "žluť€");
  insert->SetString(3, "žluť€");
  insert->SetBytes(4, TByteDynArray{0x61, 0x81, 0x90, 0x62});
  insert->SetString(5, "ž");
  insert->SetString(6, "žluť€");
  insert->SetString(7, "abc");
  insert->ExecuteUpdatePrepared();
  insert->SetInt(1, 2);
  insert->SetString(7, "é");
  try {
    insert->ExecuteUpdatePrepared();
    ADD_FAILURE() << "a Windows-1250 byte went into an ISO8859_1 column";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "The value 'é' of parameter 7 holds the byte 0xE9, which its column's character set "
                           "(number 21) would not read as Windows-1250 on a connection of the character set NONE");
  }
  connection->CommitStatementWork();
  EXPECT_EQ(IsqlRows("SELECT 'r:' || N || '|' || U || '|' || W || '|' || IIF(B = x'61819062', 'bytes', 'other')"
                     " || '|' || TRIM(C) || '|' || CAST(L AS VARCHAR(20)) || '|' || A FROM CSN_W;\n"),
            std::vector<std::string>{"1|žluť€|žluť€|bytes|ž|žluť€|abc"});
}

// A moment in the last half millisecond of a day (the engine counts in 100
// microseconds) is shown in its own day by every text of it.
TEST_F(InterbaseUtf8, TheLastHalfMillisecondOfADayIsShownInItsDay) {
  Ref<IZInterbase6Connection> connection = Prepare(Engine::Embedded, "UTF8", "RT");
  Ref<IZResultSet> rows = connection->CreateStatement()->ExecuteQuery(
      "SELECT CAST('9999-12-31 23:59:59.9995' AS TIMESTAMP), CAST('2024-02-29 23:59:59.9999' AS TIMESTAMP),"
      " CAST('23:59:59.9996' AS TIME) FROM RDB$DATABASE");
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(DateTimeToAnsiSqlDate(rows->GetTimestamp(1)), "9999-12-31 23:59:59");
  EXPECT_EQ(DateTimeToAnsiSqlDate(rows->GetTimestamp(2)), "2024-02-29 23:59:59");
  EXPECT_EQ(FormatDateTime("hh:nn:ss.zzz", rows->GetTime(3)), "23:59:59.999");
  EXPECT_EQ(rows->GetString(1).substr(0, 10), "9999-12-31");
  EXPECT_EQ(rows->GetString(2).substr(0, 10), "2024-02-29");
}

// An exact NUMERIC(18,2) keeps its digits through the cache: the extended
// value holds every one of them.
TEST_F(InterbaseUtf8, AnExactNumericKeepsItsDigitsThroughTheCache) {
  Ref<IZInterbase6Connection> connection = Prepare(Engine::Embedded, "UTF8", "RT");
  Ref<IZResultSet> rows = connection->CreateStatement()->ExecuteQuery(
      "SELECT CAST(92233720368547758.07 AS NUMERIC(18,2)), CAST(-12345678901234.5678 AS NUMERIC(18,4))"
      " FROM RDB$DATABASE");
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->GetString(1), "92233720368547758.07");
  EXPECT_EQ(rows->GetBigDecimal(1), std::strtold("92233720368547758.07", nullptr));
  EXPECT_EQ(rows->GetString(2), "-12345678901234.5678");
  EXPECT_EQ(rows->GetBigDecimal(2), std::strtold("-12345678901234.5678", nullptr));
}

// The engine converts a parameter into its column without a word: a value
// the column would round (a FLOAT beyond 24 bits, a fraction of a tick, a
// decimal text beyond the scale, a time of day given to a DATE, a day to a
// TIME, a time to a TIMESTAMP, which takes today's date) is refused
// by name and stores nothing, one
// it holds is stored exactly. Numbers still go to the nearest unit of a
// scale, as the setters promise.
TEST_F(InterbaseUtf8, AValueItsColumnWouldRoundIsRefusedByName) {
  Ref<IZInterbase6Connection> connection = Prepare(Engine::Embedded, "UTF8", "RT");
  Execute(connection.get(), "CREATE TABLE W (ID INTEGER, F FLOAT, T TIME, S TIMESTAMP, N NUMERIC(10,2), D DATE, "
                                 "P NUMERIC(9,2), I INTEGER, X DOUBLE PRECISION)");
  connection->CommitStatementWork();
  const TDateTime tick = 1.0 / 86400 / 10000;
  const TDateTime noon = EncodeTime(12, 0, 0, 0), day = EncodeDate(2024, 2, 29);
  struct Case {
    const char* column;
    std::function<void(IZPreparedStatement&)> set;
    const char* stored;  // as isql-fb shows it (a FLOAT to eight digits); nullptr for a refusal
  };
  const Case cases[] = {
      {"F", [](IZPreparedStatement& s) { s.SetInt(2, (1 << 24) + 1); }, nullptr},
      {"F", [](IZPreparedStatement& s) { s.SetLong(2, (1 << 24) + 1); }, nullptr},
      {"F", [](IZPreparedStatement& s) { s.SetDouble(2, (1 << 24) + 1); }, nullptr},
      {"F", [](IZPreparedStatement& s) { s.SetBigDecimal(2, 3.14159265358979L); }, nullptr},
      {"F", [](IZPreparedStatement& s) { s.SetDouble(2, 1 << 24); }, "16777216."},
      {"F", [](IZPreparedStatement& s) { s.SetDouble(2, 0.1); }, "0.10000000"},
      {"F", [](IZPreparedStatement& s) { s.SetDouble(2, -47266505000.0); }, "-4.7266505e+10"},
      {"T", [&](IZPreparedStatement& s) { s.SetTime(2, noon + tick / 2); }, nullptr},
      {"T", [&](IZPreparedStatement& s) { s.SetTime(2, noon + tick); }, "12:00:00.0001"},
      // A TIME keeps no day: a moment with one is cut; a time of day given
      // as a moment (day 0) or as a time keeps every tick.
      {"T", [&](IZPreparedStatement& s) { s.SetTimestamp(2, day + noon); }, nullptr},
      {"T", [&](IZPreparedStatement& s) { s.SetTimestamp(2, -1 - noon); }, nullptr},
      {"T", [&](IZPreparedStatement& s) { s.SetDate(2, day); }, nullptr},
      {"T", [&](IZPreparedStatement& s) { s.SetTimestamp(2, noon + 2 * tick); }, "12:00:00.0002"},
      {"T", [&](IZPreparedStatement& s) { s.SetTime(2, day + noon + 3 * tick); }, "12:00:00.0003"},
      {"S", [&](IZPreparedStatement& s) { s.SetTimestamp(2, day + noon + 1.5 * tick); }, nullptr},
      {"S", [&](IZPreparedStatement& s) { s.SetTimestamp(2, day + noon + 3 * tick); }, "2024-02-29 12:00:00.0003"},
      // A time gets no date of the server's.
      {"S", [&](IZPreparedStatement& s) { s.SetTime(2, noon); }, nullptr},
      {"S", [&](IZPreparedStatement& s) { s.SetTime(2, day + noon); }, nullptr},
      {"N", [](IZPreparedStatement& s) { s.SetString(2, "1.005"); }, nullptr},
      {"N", [](IZPreparedStatement& s) { s.SetString(2, "2.5e-3"); }, nullptr},
      {"N", [](IZPreparedStatement& s) { s.SetString(2, "-12345678.50"); }, "-12345678.50"},
      {"N", [](IZPreparedStatement& s) { s.SetDouble(2, 19.99); }, "19.99"},
      {"N", [](IZPreparedStatement& s) { s.SetString(2, "1.5e2"); }, "150.00"},
      {"D", [&](IZPreparedStatement& s) { s.SetTimestamp(2, day + noon); }, nullptr},
      {"D", [&](IZPreparedStatement& s) { s.SetTimestamp(2, day + tick); }, nullptr},
      {"D", [&](IZPreparedStatement& s) { s.SetTime(2, noon); }, nullptr},
      {"D", [&](IZPreparedStatement& s) { s.SetTimestamp(2, day); }, "2024-02-29"},
      // A NUMERIC(9,2) is an INTEGER scaled, judged on every path.
      {"P", [](IZPreparedStatement& s) { s.SetDouble(2, 12.345); }, nullptr},
      {"P", [](IZPreparedStatement& s) { s.SetBigDecimal(2, 12.345L); }, nullptr},
      {"P", [](IZPreparedStatement& s) { s.SetFloat(2, 12.345f); }, nullptr},
      {"P", [](IZPreparedStatement& s) { s.SetString(2, "12.345"); }, nullptr},
      {"P", [](IZPreparedStatement& s) { s.SetFloat(2, 12.34f); }, "12.34"},
      {"P", [](IZPreparedStatement& s) { s.SetDouble(2, -0.07); }, "-0.07"},
      {"I", [](IZPreparedStatement& s) { s.SetDouble(2, 2.5); }, nullptr},
      {"I", [](IZPreparedStatement& s) { s.SetBigDecimal(2, 2.5L); }, nullptr},
      {"I", [](IZPreparedStatement& s) { s.SetDouble(2, -3.0); }, "-3"},
      {"X", [](IZPreparedStatement& s) { s.SetLong(2, (std::int64_t{1} << 53) + 1); }, nullptr},
      {"X", [](IZPreparedStatement& s) { s.SetBigDecimal(2, 9007199254740993.0L); }, nullptr},
      {"X", [](IZPreparedStatement& s) { s.SetLong(2, std::int64_t{1} << 53); }, "9007199254740992."},
      {"X", [](IZPreparedStatement& s) { s.SetBigDecimal(2, 0.1L); }, "0.1000000000000000"},
  };
  std::vector<std::string> expected;
  for (int id = 0; id < static_cast<int>(std::size(cases)); ++id) {
    const Case& c = cases[id];
    SCOPED_TRACE(std::string(c.column) + " case " + std::to_string(id));
    Ref<IZPreparedStatement> insert =
        connection->PrepareStatement(std::string("INSERT INTO W (ID, ") + c.column + ") VALUES (?, ?)");
    insert->SetInt(1, id);
    c.set(*insert);
    try {
      insert->ExecuteUpdatePrepared();
      EXPECT_TRUE(c.stored) << "stored a value its column rounds";
    } catch (const Exception& e) {
      EXPECT_FALSE(c.stored) << e.Message();
      EXPECT_TRUE(e.Message().find("would be rounded by its column") != std::string::npos ||
                  e.Message().find("would be cut to its day by its column (DATE)") != std::string::npos ||
                  e.Message().find("has a day, which its column (TIME) drops") != std::string::npos ||
                  e.Message().find("would add the server's date") != std::string::npos)
          << e.Message();
    }
    if (c.stored) expected.push_back(std::to_string(id) + "|" + c.stored);
  }
  connection->CommitStatementWork();
  connection->Close();
  EXPECT_EQ(IsqlRows("SELECT 'r:' || ID || '|' || COALESCE(CAST(F AS VARCHAR(30)), CAST(T AS VARCHAR(30)),"
                     " CAST(S AS VARCHAR(30)), CAST(N AS VARCHAR(30)), CAST(D AS VARCHAR(30)), CAST(P AS VARCHAR(30)),"
                     " CAST(I AS VARCHAR(30)), CAST(X AS VARCHAR(30))) FROM W ORDER BY ID;\n"),
            expected);
}

// A parameter the program cannot carry as given is refused by name with
// nothing stored: a wide text with a character Windows-1250 lacks (Czech
// text arrives whole), a date given a time of day, into a DATE and into a
// TIMESTAMP alike, and a float beyond 64 bits.
TEST_F(InterbaseUtf8, AParameterThatCannotArriveAsGivenIsRefusedByName) {
  Ref<IZInterbase6Connection> connection = Prepare(Engine::Embedded, "UTF8", "RT");
  Execute(connection.get(), "CREATE TABLE NR (NOTE VARCHAR(40) CHARACTER SET UTF8, D DATE, S TIMESTAMP, L BIGINT, "
                            "N NUMERIC(18,4))");
  connection->CommitStatementWork();
  named_refusals::ExpectCzechWrittenCyrillicRefused(connection.get(), "NR", "NOTE");
  named_refusals::ExpectDateWithTimeRefused(connection.get(), "NR", "D");
  named_refusals::ExpectDateWithTimeRefused(connection.get(), "NR", "S");
  // A number beyond the column's 64 bits, which the engine would store as
  // the least one.
  const struct {
    const char* column;
    std::function<void(IZPreparedStatement&)> set;
    const char* refusal;
  } beyond[] = {
      {"L", [](IZPreparedStatement& s) { s.SetDouble(1, 0x1p63); },
       "The value 9223372036854775808 of parameter 1 is beyond the range of its column (scale 0)"},
      {"L", [](IZPreparedStatement& s) { s.SetBigDecimal(1, 1e19L); },
       "The value 1e+19 of parameter 1 is beyond the range of its column (scale 0)"},
      {"N", [](IZPreparedStatement& s) { s.SetBigDecimal(1, 1e15L); },
       "The value 1e+15 of parameter 1 is beyond the range of its column (scale 4)"},
  };
  for (const auto& c : beyond) {
    Ref<IZPreparedStatement> insert = connection->PrepareStatement(std::string("INSERT INTO NR (") + c.column + ") VALUES (?)");
    c.set(*insert);
    try {
      insert->ExecuteUpdatePrepared();
      ADD_FAILURE() << c.refusal;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.refusal);
    }
  }
  // The least integer the column holds is no overflow.
  Ref<IZPreparedStatement> least = connection->PrepareStatement("INSERT INTO NR (L) VALUES (?)");
  least->SetDouble(1, -0x1p63);
  least->ExecuteUpdatePrepared();
  connection->CommitStatementWork();
  connection->Close();
  EXPECT_EQ(IsqlRows("SELECT 'r:' || L FROM NR WHERE L IS NOT NULL;\n"),
            std::vector<std::string>{"-9223372036854775808"});
  EXPECT_EQ(IsqlRows("SELECT 'r:' || COALESCE(NOTE, '') || '|' || COALESCE(CAST(D AS VARCHAR(30)), '') || '|' ||"
                     " COALESCE(CAST(S AS VARCHAR(30)), '') FROM NR WHERE L IS NULL"
                     " ORDER BY NOTE NULLS LAST, D NULLS LAST;\n"),
            (std::vector<std::string>{WideToAnsi(named_refusals::kCzech) + "||", "|2024-02-29|",
                                      "||2024-02-29 00:00:00.0000"}));
}

// The native cursor gives a value as the cached rows do, or refuses it by
// name alike: a decimal no double shows, a moment kept as text, a text that
// is no number, bytes that end in a blank, the text of a moment, a time and
// a date, the bytes of a text, a decimal of 18 digits as a moment or a flag
// (it is held as text), and a small decimal as a flag.
TEST_F(InterbaseUtf8, BothResultKindsGiveAValueOrRefuseItAlike) {
  Ref<IZInterbase6Connection> connection = Prepare(Engine::Embedded, "UTF8", "RT");
  const AnsiString sql =
      "SELECT CAST(12345678901234.5678 AS NUMERIC(18,4)) AS N, CAST('2024-02-29 10:11:12' AS VARCHAR(30)) AS MT,"
      " CAST('12abc' AS VARCHAR(10)) AS T, CAST(x'4120' AS CHAR(2) CHARACTER SET OCTETS) AS O,"
      " CAST('2024-02-29 10:11:12.3456' AS TIMESTAMP) AS S, CAST('23:59:59.0001' AS TIME) AS TM,"
      " CAST('0001-01-01' AS DATE) AS D, CAST('abc' AS VARCHAR(5)) AS V,"
      " CAST(123456789.125 AS NUMERIC(18,3)) AS Q, CAST(1 AS NUMERIC(18,3)) AS Q1, CAST(2 AS NUMERIC(18,3)) AS Q2,"
      " CAST(1.5 AS NUMERIC(9,2)) AS N9 FROM RDB$DATABASE";
  const auto refusal = [](const std::function<void()>& read) {
    try {
      read();
    } catch (const Exception& e) {
      return std::string(e.Message());
    }
    return std::string("read");
  };
  for (TZResultSetType type : {rtForwardOnly, rtScrollInsensitive}) {
    SCOPED_TRACE(type == rtForwardOnly ? "native" : "cached");
    Ref<IZStatement> statement = connection->CreateStatement();
    statement->SetResultSetType(type);
    Ref<IZResultSet> rows = statement->ExecuteQuery(sql);
    ASSERT_TRUE(rows->Next());
    EXPECT_NE(refusal([&] { rows->GetDouble(1); }).find("'12345678901234.5678' of column N is not a double"),
              std::string::npos);
    EXPECT_EQ(rows->GetString(1), "12345678901234.5678");
    EXPECT_EQ(SqlTimestampText(rows->GetTimestamp(2)), "2024-02-29 10:11:12");
    EXPECT_NE(refusal([&] { rows->GetDouble(3); }).find("'12abc'"), std::string::npos);
    EXPECT_EQ(rows->GetString(4), "A ");
    EXPECT_EQ(rows->GetString(5), "2024-02-29 10:11:12.3456");
    EXPECT_EQ(rows->GetString(6), "23:59:59.0001");
    EXPECT_EQ(rows->GetString(7), "0001-01-01");
    EXPECT_EQ(rows->GetBytes(8), (TByteDynArray{'a', 'b', 'c'}));
    // A decimal of 18 digits is held as its text: no day, time or flag.
    for (const auto& [read, wanted] : std::vector<std::pair<std::function<void()>, std::string>>{
             {[&] { rows->GetTime(9); }, "a time"},
             {[&] { rows->GetTimestamp(9); }, "a moment"},
             {[&] { rows->GetDate(9); }, "a date"},
             {[&] { rows->GetBoolean(9); }, "a Boolean"}})
      EXPECT_EQ(refusal(read), "The value '123456789.125' of column Q is not " + wanted + " that a field can hold");
    EXPECT_TRUE(rows->GetBoolean(10));
    EXPECT_EQ(refusal([&] { rows->GetBoolean(11); }),
              "The value '2' of column Q2 is not a Boolean that a field can hold");
    EXPECT_EQ(refusal([&] { rows->GetBoolean(12); }),
              "The value '1.5' of column N9 is not a Boolean that a field can hold");
  }
}

}  // namespace
