// Values whatever the role's session settings (date style, float digits,
// interval style, bytea and string rules, monetary locale), values at the
// edges of what the system's types hold, and getters asked for a value they
// cannot hold: each reads exactly or is refused by name.

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"
#include "sql/core/sysutils.h"
#include "tests/sql/drivers/postgresql/postgresql_test_support.h"

namespace {

using namespace pg_test;

const char* const kDateStyles[] = {"SQL, DMY", "German", "Postgres, MDY", "ISO, DMY"};

TEST(PostgreSQLSessionSettings, EveryDateStyleReadsAndWritesTheSameValues) {
  MakeTable("styled", "id int, d date, ts timestamp(6), t time(6), f float8, r real, b bytea, m money, "
                      "i interval, txt text");
  Psql("GRANT ALL ON styled TO PUBLIC; INSERT INTO styled VALUES (1, '2024-02-03', '2024-02-03 10:11:12.345678', "
       "'23:59:59.999999', 0.30000000000000004, 0.1, '\\x00ff5c27', 1234567.89, '1 day 02:03:04', 'a\\b''c')");
  const TDateTime stamp = EncodeDate(2024, 2, 3) + EncodeTime(10, 11, 12, 0) + 345678.0 / 86400e6;
  int id = 1;
  for (const char* style : kDateStyles) {
    SCOPED_TRACE(style);
    StyledRole role(style);
    Ref<IZPostgreSQLConnection> connection = ConnectAs(role.name);
    EXPECT_NE(QueryValue(connection.get(), "SHOW DateStyle").rfind("ISO", 0), std::string::npos);
    Ref<IZResultSet> rows =
        connection->CreateStatement()->ExecuteQuery("SELECT d, ts, t, f, r, b, m, i, txt FROM styled WHERE id = 1");
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(rows->GetDate(1), EncodeDate(2024, 2, 3));
    EXPECT_EQ(SqlTimestampText(rows->GetTimestamp(2)), SqlTimestampText(stamp));
    EXPECT_EQ(SqlTimeText(rows->GetTime(3)), "23:59:59.999999");
    EXPECT_EQ(rows->GetDouble(4), 0.30000000000000004);
    EXPECT_EQ(rows->GetFloat(5), 0.1f);
    EXPECT_EQ(rows->GetBytes(6), StrToBytes(AnsiString("\0\xff\\'", 4)));
    EXPECT_EQ(rows->GetDouble(7), 1234567.89);
    EXPECT_EQ(rows->GetString(8), "1 day 02:03:04");
    EXPECT_EQ(rows->GetString(9), "a\\b'c");
    // Written back on the same session: the same text for psql.
    ++id;
    Ref<IZPreparedStatement> insert =
        connection->PrepareStatement("INSERT INTO styled (id, d, ts, t, f, r, b, m, txt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert->SetInt(1, id);
    insert->SetDate(2, rows->GetDate(1));
    insert->SetTimestamp(3, rows->GetTimestamp(2));
    insert->SetTime(4, rows->GetTime(3));
    insert->SetDouble(5, rows->GetDouble(4));
    insert->SetFloat(6, rows->GetFloat(5));
    insert->SetBytes(7, rows->GetBytes(6));
    insert->SetDouble(8, rows->GetDouble(7));
    insert->SetString(9, rows->GetString(9));
    insert->ExecuteUpdatePrepared();
    rows->Close();
    connection->Close();
    const std::string columns = "d || '|' || ts || '|' || t || '|' || f || '|' || r || '|' || b || '|' || m || '|' || txt";
    EXPECT_EQ(Psql("SET extra_float_digits = 3; SELECT " + columns + " FROM styled WHERE id = " + std::to_string(id)),
              Psql("SET extra_float_digits = 3; SELECT " + columns + " FROM styled WHERE id = 1"));
  }
}

// A role's or PGOPTIONS' old string rule (backslash escapes in '...') does
// not reach the session: a caller's own literal and a parameter keep every
// backslash and quote as psql stores them, and the value forms PGOPTIONS
// names stay the session's own.
TEST(PostgreSQLSessionSettings, TextsKeepBackslashesAndQuotesWhateverTheStringRule) {
  MakeTable("string_rules", "how text, literal text, parameter text");
  Psql("GRANT ALL ON string_rules TO PUBLIC");
  StyledRole role("ISO, YMD");
  ASSERT_EQ(Psql("SELECT pg_advisory_xact_lock(72315); ALTER ROLE " + role.name +
                 " SET standard_conforming_strings = off")
                .find("ERROR"),
            std::string::npos);
  const AnsiString text = "C:\\dir\\ it's \\x41 \\\\ ?";
  const AnsiString literal = "'C:\\dir\\ it''s \\x41 \\\\ ?'";
  const struct {
    const char* how;
    std::function<Ref<IZPostgreSQLConnection>()> connect;
  } ways[] = {
      {"options",
       [] {
         ClientOptions options("-c standard_conforming_strings=off -c DateStyle=German -c extra_float_digits=0 "
                               "-c IntervalStyle=sql_standard -c bytea_output=hex");
         return Connect();
       }},
      {"role", [&] { return ConnectAs(role.name); }},
      {"server", [] { return Connect(); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    Ref<IZPostgreSQLConnection> connection = way.connect();
    for (const char* setting : {"standard_conforming_strings", "DateStyle", "extra_float_digits", "IntervalStyle",
                                "bytea_output"})
      EXPECT_EQ(QueryValue(connection.get(), AnsiString("SHOW ") + setting),
                QueryValue(Connect().get(), AnsiString("SHOW ") + setting))
          << setting;
    EXPECT_EQ(QueryValue(connection.get(), "SHOW standard_conforming_strings"), "on");
    connection->CreateStatement()->ExecuteUpdate(AnsiString("INSERT INTO string_rules (how, literal) VALUES ('") +
                                                 way.how + "', " + literal + ")");
    Ref<IZPreparedStatement> update = connection->PrepareStatement(
        AnsiString("UPDATE string_rules SET parameter = ? WHERE how = '") + way.how + "' AND literal = " + literal);
    update->SetString(1, text);
    EXPECT_EQ(update->ExecuteUpdatePrepared(), 1);
  }
  std::string expected;
  for (const auto& way : ways)
    expected += (expected.empty() ? "" : "\n") + std::string(way.how) + '|' + text + '|' + text;
  EXPECT_EQ(Psql("SELECT how || '|' || literal || '|' || parameter FROM string_rules ORDER BY how"), expected);
}

// Reads the single value of sql with getter; the refusal's text, or "" when
// it read.
template <typename Getter>
std::string Refusal(IZConnection* connection, const std::string& sql, Getter getter) {
  Ref<IZResultSet> rows = connection->CreateStatement()->ExecuteQuery("SELECT " + sql + " AS v");
  EXPECT_TRUE(rows->Next());
  try {
    getter(rows.get());
    return "";
  } catch (const EZSQLException& e) {
    return e.Message();
  }
}

std::string NotHeld(const std::string& text, const char* what) {
  return Format(SZColumnValueNotHeld, {AnsiString(text), "v", AnsiString(what)});
}

TEST(PostgreSQLValueEdges, MomentsNoDayNumberHoldsAreRefusedByName) {
  Ref<IZPostgreSQLConnection> connection = Connect();
  const auto stamp = [](IZResultSet* rows) { rows->GetTimestamp(1); };
  const auto date = [](IZResultSet* rows) { rows->GetDate(1); };
  const struct {
    const char* sql;
    std::string text;
    bool isDate;
  } cases[] = {
      {"'9999-12-31 23:59:59.999999'::timestamp", "9999-12-31 23:59:59.999999", false},
      {"'infinity'::timestamp", "infinity", false},
      {"'-infinity'::timestamptz", "-infinity", false},
      {"'10000-01-01 00:00:00'::timestamp", "10000-01-01 00:00:00", false},
      {"'infinity'::date", "infinity", true},
      {"'12345-06-07'::date", "12345-06-07", true},
      {"'0044-03-15 10:00:00.000001 BC'::timestamp", "0044-03-15 10:00:00.000001 BC", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(c.isDate ? Refusal(connection.get(), c.sql, date) : Refusal(connection.get(), c.sql, stamp),
              NotHeld(c.text, c.isDate ? "a date" : "a moment"));
  }
}

TEST(PostgreSQLValueEdges, TheEdgesOfADayReadAndTravelExactly) {
  MakeTable("day_edges", "id int, t time(6), ts timestamp(6), tz timestamptz(6)");
  Psql("INSERT INTO day_edges VALUES (1, '24:00:00', '9999-12-31 23:59:59', '2024-02-03 23:59:59.999999+00'), "
       "(2, '23:59:59.999999', '2024-02-03 23:59:59.999999', '2024-02-03 13:59:59.9996+00')");
  Ref<IZPostgreSQLConnection> connection = Connect();
  connection->CreateStatement()->ExecuteUpdate("SET TimeZone = 'UTC'");
  Ref<IZResultSet> rows = connection->CreateStatement()->ExecuteQuery("SELECT id, t, ts, tz FROM day_edges ORDER BY id");
  Ref<IZPreparedStatement> insert = connection->PrepareStatement("INSERT INTO day_edges VALUES (?, ?, ?, ?)");
  while (rows->Next()) {
    insert->SetInt(1, rows->GetInt(1) + 10);
    insert->SetTime(2, rows->GetTime(2));
    insert->SetTimestamp(3, rows->GetTimestamp(3));
    insert->SetTimestamp(4, rows->GetTimestamp(4));
    insert->ExecuteUpdatePrepared();
  }
  EXPECT_EQ(Psql("SET TimeZone = 'UTC'; SELECT string_agg(t || '|' || ts || '|' || tz, ',' ORDER BY id) FROM day_edges "
                 "WHERE id > 10"),
            Psql("SET TimeZone = 'UTC'; SELECT string_agg(t || '|' || ts || '|' || tz, ',' ORDER BY id) FROM day_edges "
                 "WHERE id < 10"));
}

// The first day past 9999 is refused by name as a moment's or a date's
// parameter, never stored: the server would keep a year no value reads back.
TEST(PostgreSQLValueEdges, TheFirstDayPastYear9999IsRefusedAsAParameter) {
  MakeTable("past_9999", "id int, ts timestamp, d date");
  Ref<IZPostgreSQLConnection> connection = Connect();
  Ref<IZPreparedStatement> insert = connection->PrepareStatement("INSERT INTO past_9999 VALUES (1, ?, ?)");
  for (const bool date : {false, true}) {
    SCOPED_TRACE(date ? "date" : "moment");
    insert->SetNull(date ? 1 : 2, date ? stTimestamp : stDate);
    if (date) insert->SetDate(2, kDayAfterYear9999);
    else insert->SetTimestamp(1, kDayAfterYear9999);
    try {
      insert->ExecuteUpdatePrepared();
      ADD_FAILURE() << "the day after 9999-12-31 was sent";
    } catch (const EZSQLException& e) {
      EXPECT_EQ(e.Message(), Format(SZDayAfterYear9999, {"10000-01-01"}));
    }
  }
  EXPECT_EQ(Psql("SELECT count(*) FROM past_9999"), "0");
}

TEST(PostgreSQLValueEdges, MoneyReadsWithEveryDigit) {
  Ref<IZPostgreSQLConnection> connection = Connect();
  Ref<IZResultSet> rows = connection->CreateStatement()->ExecuteQuery(
      "SELECT 1000::money, '-1234567.89'::money, 0.01::money, 92233720368547.75::money");
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->GetDouble(1), 1000.0);
  EXPECT_EQ(rows->GetDouble(2), -1234567.89);
  EXPECT_EQ(rows->GetDouble(3), 0.01);
  EXPECT_EQ(rows->GetBigDecimal(4), 92233720368547.75L);
}

TEST(PostgreSQLValueEdges, AGetterRefusesAValueItCannotHold) {
  Ref<IZPostgreSQLConnection> connection = Connect();
  const auto asInt = [](IZResultSet* rows) { rows->GetInt(1); };
  const auto asLong = [](IZResultSet* rows) { rows->GetLong(1); };
  const auto asShort = [](IZResultSet* rows) { rows->GetShort(1); };
  EXPECT_EQ(Refusal(connection.get(), "12.50::numeric(6,2)", asInt), NotHeld("12.50", "a 32-bit integer"));
  EXPECT_EQ(Refusal(connection.get(), "12.50::numeric(6,2)", asLong), NotHeld("12.50", "a 64-bit integer"));
  EXPECT_EQ(Refusal(connection.get(), "4294967301::bigint", asInt), NotHeld("4294967301", "a 32-bit integer"));
  EXPECT_EQ(Refusal(connection.get(), "40000", asShort), NotHeld("40000", "a 16-bit integer"));
  EXPECT_EQ(Refusal(connection.get(), "'12abc'::varchar(10)", asLong), NotHeld("12abc", "a 64-bit integer"));
  EXPECT_EQ(Refusal(connection.get(), "'12abc'::varchar(10)", [](IZResultSet* rows) { rows->GetDouble(1); }),
            NotHeld("12abc", "a number"));
  EXPECT_EQ(Refusal(connection.get(), "'maybe'::varchar(10)", [](IZResultSet* rows) { rows->GetBoolean(1); }),
            NotHeld("maybe", "a Boolean"));
  Ref<IZResultSet> rows =
      connection->CreateStatement()->ExecuteQuery("SELECT 12.00::numeric(6,2), '-9223372036854775808'::bigint");
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->GetInt(1), 12);
  EXPECT_EQ(rows->GetLong(2), INT64_MIN);
}

// The one value of sql read forward-only or from the cache of an updatable
// result: the getter's value as text, or "!" and the refusal's message.
template <typename Getter>
std::string ReadAs(IZConnection* connection, const std::string& sql, bool cached, Getter getter) {
  Ref<IZStatement> statement = connection->CreateStatement();
  if (cached) statement->SetResultSetConcurrency(rcUpdatable);
  Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT " + sql + " AS v");
  try {
    // Only a getter may refuse: the row itself is always reached.
    if (!rows->Next()) return "<no row>";
  } catch (const std::exception& e) {
    return std::string("<no row: ") + e.what() + ">";
  }
  try {
    return getter(rows.get());
  } catch (const std::exception& e) {
    return std::string("!") + e.what();
  }
}

TEST(PostgreSQLValueEdges, BothResultKindsGiveAValueOrRefuseItAlike) {
  Ref<IZPostgreSQLConnection> connection = Connect();
  // The texts of decimals below as the server's own client shows them.
  ASSERT_EQ(Psql("SELECT 12.00::numeric(6,2), '-0.00'::numeric(6,2), '-0.00'::numeric, 0.10::numeric(6,2)"),
            "12.00|0.00|0.00|0.10");
  ASSERT_EQ(Psql("SELECT 12345::numeric(5,-2), 0::numeric(3,70), 0.00123::numeric(3,5)"),
            "12300|0." + std::string(70, '0') + "|0.00123");
  ASSERT_EQ(Psql("SELECT '1899-12-30'::timestamp + '-00:00:01'::interval, "
                 "'1899-12-30'::timestamp + '-25:00:00.5'::interval"),
            "1899-12-29 23:59:59|1899-12-28 22:59:59.5");
  using Get = std::string (*)(IZResultSet*);
  const Get byte = [](IZResultSet* r) { return std::to_string(r->GetByte(1)); };
  const Get shortInt = [](IZResultSet* r) { return std::to_string(r->GetShort(1)); };
  const Get integer = [](IZResultSet* r) { return std::to_string(r->GetInt(1)); };
  const Get longInt = [](IZResultSet* r) { return std::to_string(r->GetLong(1)); };
  const Get flag = [](IZResultSet* r) { return std::string(r->GetBoolean(1) ? "true" : "false"); };
  const Get single = [](IZResultSet* r) { return std::to_string(r->GetFloat(1)); };
  const Get real = [](IZResultSet* r) { return std::to_string(r->GetDouble(1)); };
  const Get date = [](IZResultSet* r) { return std::string(SqlTimestampText(r->GetDate(1))); };
  const Get time = [](IZResultSet* r) { return std::string(SqlTimeText(r->GetTime(1))); };
  const Get stamp = [](IZResultSet* r) { return std::string(SqlTimestampText(r->GetTimestamp(1))); };
  const Get text = [](IZResultSet* r) { return std::string(r->GetString(1)); };
  const Get wide = [](IZResultSet* r) { return WideToUtf8(r->GetUnicodeString(1)); };
  // A number's text as the server and the system spell it alike ("1E-310").
  const Get upper = [](IZResultSet* r) { return std::string(UpperCase(r->GetString(1))); };
  const Get exact = [](IZResultSet* r) {
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.17g", r->GetDouble(1));
    return std::string(digits);
  };
  const Get extended = [](IZResultSet* r) {
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.0Lf", r->GetBigDecimal(1));
    return std::string(digits);
  };
  // The shortest text that gives the extended number back.
  const Get shortest = [](IZResultSet* r) {
    char digits[64];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, r->GetBigDecimal(1)).ptr);
  };
  const std::string seventyPlaces = "0." + std::string(70, '0');
  // "!" is any refusal; "!" with text a refusal naming the column.
  const struct {
    const char* sql;
    Get getter;
    const char* expected;
  } cases[] = {
      // The first value past each end of a narrow getter, and the last it holds.
      {"127::int2", byte, "127"},
      {"128::int2", byte, "!column v"},
      {"-128::int2", byte, "-128"},
      {"-129::int2", byte, "!column v"},
      {"32767", shortInt, "32767"},
      {"32768", shortInt, "!column v"},
      {"-32768", shortInt, "-32768"},
      {"-32769", shortInt, "!column v"},
      {"2147483647::int8", integer, "2147483647"},
      {"2147483648::int8", integer, "!column v"},
      {"-2147483648::int8", integer, "-2147483648"},
      {"-2147483649::int8", integer, "!column v"},
      {"9223372036854775807::int8", longInt, "9223372036854775807"},
      {"9223372036854775808::numeric", longInt, "!column v"},
      {"-9223372036854775809::numeric", longInt, "!column v"},
      {"'12abc'::varchar(10)", longInt, "!column v"},
      {"'12abc'::varchar(10)", real, "!column v"},
      {"'12.5'::varchar(10)", integer, "!column v"},
      {"'1e400'::varchar(10)", real, "!column v"},
      {"'1e400'::numeric", real, "!column v"},
      // A number's text past a double's range is an extended number all the
      // same; the getters that cannot hold it refuse it.
      {"'1e400'::varchar(10)", shortest, "1e+400"},
      {"'-1e-400'::varchar(10)", shortest, "-1e-400"},
      {"'1e-400'::varchar(10)", real, "!column v"},
      {"'1e400'::varchar(10)", single, "!column v"},
      {"'1e5000'::varchar(10)", shortest, "!column v"},
      // A double's fraction is never cut.
      {"0.5::float8", byte, "!column v"},
      {"0.5::float8", shortInt, "!column v"},
      {"12.5::float8", integer, "!column v"},
      {"-0.5::float8", longInt, "!column v"},
      {"12::float8", integer, "12"},
      {"'NaN'::float8", longInt, "!column v"},
      {"0.5::float8", flag, "!column v"},
      // Text that is no moment is no day 0, and no flag word is false.
      {"1.5::numeric", date, "!column v"},
      {"1.5::numeric", time, "!column v"},
      {"1.5::numeric", stamp, "!column v"},
      {"'yes'::varchar(5)", date, "!column v"},
      {"1.5::numeric", flag, "!column v"},
      {"'yes'::varchar(5)", flag, "true"},
      {"'2024-02-03 10:11:12'::varchar(20)", stamp, "2024-02-03 10:11:12"},
      // A double beyond a float is no infinity, one too small for it no 0.
      {"1e300::float8", single, "!column v"},
      {"-3.5e38::float8", single, "!column v"},
      {"1e-300::float8", single, "!column v"},
      // A value's text keeps its fraction of a second, its era and its sign.
      {"'2024-02-29 10:11:12.5'::timestamp", text, "2024-02-29 10:11:12.5"},
      {"'10:11:12.25'::time", text, "10:11:12.25"},
      {"'0044-03-15 10:00:00.5 BC'::timestamp", text, "0044-03-15 10:00:00.5 BC"},
      {"'0044-03-15 BC'::date", text, "0044-03-15 BC"},
      {"'-0'::float8", text, "-0"},
      // A time with an offset other than zero is another time than its clock.
      {"'23:59:59.999999-00:30'::timetz", time, "!column v"},
      {"'10:11:12.5+00'::timetz", time, "10:11:12.5"},
      // A money amount whose cents a double cannot keep is refused by name,
      // and the cache keeps its row: the value alone is refused.
      {"'-1234567.89'::money", real, "-1234567.890000"},
      {"'92233720368547758.07'::money", real, "!column v"},
      {"'-92233720368547758.08'::money", real, "!column v"},
      {"'-92233720368547758.08'::money", integer, "!column v"},
      // A decimal no extended number holds is no neighbour of it.
      {"'12345678901234567890123456789012345678'::numeric(38,0)", extended, "!column v"},
      {"'-9223372036854775808'::numeric(38,0)", extended, "-9223372036854775808"},
      // A numeric of more digits than a double keeps is the double or single
      // that shows it, or refused by name: never a neighbouring number.
      {"'12345678901234567890123456789012345678'::numeric(38,0)", exact, "!column v"},
      {"12345678901234567::numeric", exact, "!column v"},
      {"123456789.125::numeric(20,3)", single, "!column v"},
      {"9007199254740992::numeric(20,0)", exact, "9007199254740992"},
      {"0.10::numeric(20,2)", exact, "0.10000000000000001"},
      {"0.5::numeric", single, "0.500000"},
      // A character value is padded with blanks only: its own tab or line
      // break stays.
      {"E'a\\t'::char(4)", text, "a\t"},
      {"E'a\\n '::char(4)", text, "a\n"},
      {"'a '::char(4)", text, "a"},
      // A real is its float, a double of its value; its text the shortest
      // that gives it back, as a double's is.
      {"0.1::real", exact, "0.10000000149011612"},
      {"0.1::real", text, "0.1"},
      {"1e15::real", longInt, "999999986991104"},
      {"1e-310::float8", upper, "1E-310"},
      // A float's whole number read whole however its text is spelled; a
      // flag as 1 or 0, its text as an output's and ADO's; an oid as the
      // unsigned number it is.
      {"1e15::float8", longInt, "1000000000000000"},
      {"'12'::money", integer, "12"},
      {"-1e15::float8", integer, "!column v"},
      {"true", integer, "1"},
      {"false", byte, "0"},
      {"true", text, "True"},
      {"false", wide, "False"},
      {"4294967295::oid", longInt, "4294967295"},
      {"4294967295::oid", integer, "!column v"},
      // Infinity and NaN are a float's and a numeric's values, no text's: a
      // double holds them, a decimal and a whole number do not, and their
      // text is the server's whether the cache keeps a double or the text.
      {"'-Infinity'::float8", real, "-inf"},
      {"'Infinity'::real", real, "inf"},
      {"'inf'::varchar(5)", real, "!column v"},
      {"'nan'::varchar(5)", real, "!column v"},
      {"'NaN'::numeric", real, "nan"},
      {"'-Infinity'::numeric", single, "-inf"},
      {"'NaN'::numeric(20,2)", real, "nan"},
      {"'NaN'::numeric(10,2)", real, "nan"},
      {"'Infinity'::numeric", extended, "!column v"},
      {"'NaN'::numeric(10,2)", extended, "!column v"},
      {"'-Infinity'::float8", extended, "!column v"},
      {"'Infinity'::numeric", longInt, "!column v"},
      {"'NaN'::numeric(20,2)", integer, "!column v"},
      {"'NaN'::numeric", flag, "!column v"},
      {"'-Infinity'::numeric", text, "-Infinity"},
      {"'NaN'::numeric(10,2)", text, "NaN"},
      {"'Infinity'::float8", text, "Infinity"},
      {"'NaN'::real", text, "NaN"},
      {"'-Infinity'::float8", wide, "-Infinity"},
      {"'NaN'::real", wide, "NaN"},
      // A decimal's text keeps its scale, and a zero its sign as the server
      // gives it, whether the cache keeps a double or the text.
      {"12.00::numeric(6,2)", text, "12.00"},
      {"12345::numeric(5,-2)", text, "12300"},
      {"0::numeric(3,70)", text, seventyPlaces.c_str()},
      {"0.00123::numeric(3,5)", text, "0.00123"},
      {"12.00::numeric(6,2)", wide, "12.00"},
      {"12.00::numeric(6,2)", exact, "12"},
      {"12.00::numeric(6,2)", extended, "12"},
      {"12.00::numeric(20,2)", text, "12.00"},
      {"12.00::numeric", text, "12.00"},
      {"'-0.00'::numeric(6,2)", text, "0.00"},
      {"'-0.00'::numeric(6,2)", exact, "0"},
      {"'-0.00'::numeric(6,2)", extended, "0"},
      {"'-0.00'::numeric", text, "0.00"},
      {"'-0.00'::numeric", exact, "0"},
      {"'-0.00'::numeric(20,2)", extended, "0"},
      {"0.10::numeric(6,2)", text, "0.10"},
      {"-1.50::numeric(10,2)", text, "-1.50"},
      {"1E+3::numeric(6,0)", text, "1000"},
      // A decimal kept as its text and past a narrow getter is refused with
      // its column's name.
      {"5000000000::numeric(20,0)", integer, "!column v"},
      {"-5000000000::numeric", shortInt, "!column v"},
      // A time is the moment of day 0 it stands for; an interval of hours a
      // span.
      {"'10:11:12.5'::time", stamp, "1899-12-30 10:11:12.5"},
      {"'25:00:00'::interval", time, "25:00:00"},
      {"'1 day 01:00:00'::interval", time, "!column v"},
      // A negative span is a moment before day 0's start, as the server
      // adds it; as a time it stays the span.
      {"'-00:00:01'::interval", stamp, "1899-12-29 23:59:59"},
      {"'-25:00:00.5'::interval", stamp, "1899-12-28 22:59:59.5"},
      {"'-25:00:00'::interval", date, "1899-12-28 00:00:00"},
      {"'-00:00:01'::interval", time, "-00:00:01"},
      // A bytea value's text is its bytes.
      {"decode('ff5c27', 'hex')", text, "\xff\\'"},
  };
  for (const auto& c : cases) {
    for (bool cached : {false, true}) {
      SCOPED_TRACE(std::string(c.sql) + (cached ? " cached" : " forward-only"));
      const std::string got = ReadAs(connection.get(), c.sql, cached, c.getter);
      if (c.expected[0] != '!') {
        EXPECT_EQ(got, c.expected);
        continue;
      }
      EXPECT_EQ(got.substr(0, 1), "!") << got;
      EXPECT_NE(got.find(c.expected + 1), std::string::npos) << got;
    }
  }
  // A session in a code page gives a wide getter the server's spelling too.
  Ref<IZPostgreSQLConnection> codePage = Connect({"codepage=WIN1250"});
  const std::pair<const char*, const char*> specials[] = {{"'NaN'::real", "NaN"}, {"'-Infinity'::float8", "-Infinity"}};
  for (const auto& [sql, expected] : specials) {
    for (bool cached : {false, true}) {
      SCOPED_TRACE(std::string(sql) + (cached ? " cached" : " forward-only") + " in a code page");
      EXPECT_EQ(ReadAs(codePage.get(), sql, cached, wide), expected);
    }
  }
}

// NaN and the infinities of numerics and floats read on either result kind
// and written back by a parameter and by the cache's own insert: psql finds
// each stored as it was.
TEST(PostgreSQLValueEdges, NaNAndTheInfinitiesTravelBackExactly) {
  MakeTable("specials", "id int, u numeric, w numeric(20,2), p numeric(10,2), f float8, r real");
  Psql("INSERT INTO specials VALUES (1, 'NaN', 'NaN', 'NaN', 'NaN', 'NaN'), "
       "(2, 'Infinity', NULL, NULL, 'Infinity', 'Infinity'), (3, '-Infinity', NULL, NULL, '-Infinity', '-Infinity')");
  Ref<IZPostgreSQLConnection> connection = Connect();
  Ref<IZPreparedStatement> insert = connection->PrepareStatement("INSERT INTO specials VALUES (?, ?, ?, ?, ?, ?)");
  for (bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "cached" : "forward-only");
    Ref<IZStatement> statement = connection->CreateStatement();
    if (cached) statement->SetResultSetConcurrency(rcUpdatable);
    Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT * FROM specials WHERE id < 10 ORDER BY id");
    std::vector<std::vector<std::optional<double>>> read;
    while (rows->Next()) {
      const int id = rows->GetInt(1);
      insert->SetInt(1, id + (cached ? 20 : 10));
      std::vector<std::optional<double>>& values = read.emplace_back();
      for (int column = 2; column <= 6; ++column) {
        const double value = rows->GetDouble(column);
        values.push_back(rows->WasNull() ? std::nullopt : std::optional(value));
        if (values.back()) insert->SetDouble(column, value);
        else insert->SetNull(column, stDouble);
      }
      insert->ExecuteUpdatePrepared();
    }
    if (!cached) continue;
    // The cache's own insert of the same values.
    for (std::size_t row = 0; row < read.size(); ++row) {
      rows->MoveToInsertRow();
      rows->UpdateInt(1, 31 + static_cast<int>(row));
      for (int column = 2; column <= 6; ++column)
        if (const std::optional<double>& value = read[row][column - 2]) rows->UpdateDouble(column, *value);
      rows->InsertRow();
    }
  }
  const std::string stored = "SELECT string_agg(id % 10 || ':' || u || '|' || coalesce(w::text, '-') || '|' || "
                             "coalesce(p::text, '-') || '|' || f || '|' || r, ',' ORDER BY id) FROM specials WHERE id ";
  const std::string expected = Psql(stored + "< 10");
  EXPECT_EQ(expected, "1:NaN|NaN|NaN|NaN|NaN,2:Infinity|-|-|Infinity|Infinity,3:-Infinity|-|-|-Infinity|-Infinity");
  for (const char* group : {"BETWEEN 10 AND 19", "BETWEEN 20 AND 29", "BETWEEN 30 AND 39"})
    EXPECT_EQ(Psql(stored + group), expected) << group;
}

// Moments of the hour a summer-time zone repeats, read and written back by a
// session whose role sets that zone, and times of day with their own offset:
// each stored as it was or refused by name.
TEST(PostgreSQLValueEdges, ZonedMomentsAndTimesTravelExactlyUnderARolesZone) {
  MakeTable("zoned", "id int, ts timestamptz, t timetz");
  Psql("GRANT ALL ON zoned TO PUBLIC; INSERT INTO zoned VALUES (1, '2024-10-27 00:30:00+00', '10:00:00+00'), "
       "(2, '2024-10-27 01:30:00+00', '10:00:00+05')");
  StyledRole role("ISO, YMD");
  ASSERT_EQ(Psql("SELECT pg_advisory_xact_lock(72315); ALTER ROLE " + role.name + " SET TimeZone = 'Europe/Prague'")
                .find("ERROR"),
            std::string::npos);
  Ref<IZPostgreSQLConnection> connection = ConnectAs(role.name);
  Ref<IZResultSet> rows = connection->CreateStatement()->ExecuteQuery("SELECT id, ts, t FROM zoned ORDER BY id");
  Ref<IZPreparedStatement> insert = connection->PrepareStatement("INSERT INTO zoned (id, ts) VALUES (?, ?)");
  while (rows->Next()) {
    insert->SetInt(1, rows->GetInt(1) + 10);
    insert->SetTimestamp(2, rows->GetTimestamp(2));
    insert->ExecuteUpdatePrepared();
  }
  ASSERT_TRUE(rows->First());
  Ref<IZPreparedStatement> update = connection->PrepareStatement("UPDATE zoned SET t = ? WHERE id = 11");
  update->SetTime(1, rows->GetTime(3));
  update->ExecuteUpdatePrepared();
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->GetString(3), "10:00:00+05");
  EXPECT_EQ(Refusal(connection.get(), "'10:00:00+05'::timetz", [](IZResultSet* r) { r->GetTime(1); }),
            NotHeld("10:00:00+05", "a time"));
  const std::string stored = "SELECT string_agg((ts AT TIME ZONE 'UTC') || '|' || coalesce(t::text, '-'), ',' "
                             "ORDER BY id) FROM zoned WHERE id ";
  EXPECT_EQ(Psql(stored + "> 10"), "2024-10-27 00:30:00|10:00:00+00,2024-10-27 01:30:00|-");
  EXPECT_EQ(Psql(stored + "< 10"), "2024-10-27 00:30:00|10:00:00+00,2024-10-27 01:30:00|10:00:00+05");
}

}  // namespace
