// Values written through the PostgreSQL driver and read by psql, and values
// psql wrote read through the driver: Czech text under the program's own
// code page name, NULLs, 16 MiB binary values, NaN and the infinities, and
// dates before year 1.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"
#include "tests/sql/drivers/postgresql/postgresql_test_support.h"
#include "tests/sql/drivers/round_trip.h"
#include "tests/sql/drivers/named_refusals.h"
#include "tests/sql/drivers/narrow_floats.h"

namespace {

using namespace pg_test;
using namespace round_trip;

class PostgreSQLRoundTrip : public ::testing::TestWithParam<Writer> {};

TEST_P(PostgreSQLRoundTrip, PsqlReadsWhatTheDriverWrote) {
  // A table per writer: the two run side by side.
  const std::string table = GetParam() == Writer::Parameters ? "rt_params" : "rt_rows";
  MakeTable(table, "id int PRIMARY KEY, txt varchar(60), num float8, stamp timestamp(3), bin bytea");
  Ref<IZPostgreSQLConnection> connection = Connect({"codepage=cp1250"});
  const std::vector<Values> cases = Cases();
  for (int id = 1; id <= static_cast<int>(cases.size()); ++id) {
    const Values& v = cases[id - 1];
    SCOPED_TRACE(v.label);
    Write(connection.get(), GetParam(), table, id, v);
    const std::string expected =
        (v.text ? Hex(*v.text) : "NULL") + "|" + (v.number ? Printed(*v.number) : "NULL") + "|" +
        (v.stamp ? FormatDateTime("yyyy-mm-dd hh:nn:ss", *v.stamp) : "NULL") + "|" + (v.bytes ? Hex(*v.bytes) : "NULL");
    EXPECT_TRUE(Psql("SELECT coalesce(upper(encode(convert_to(txt, 'WIN1250'), 'hex')), 'NULL'), coalesce(num::text, "
                     "'NULL'), coalesce(stamp::text, 'NULL'), coalesce(upper(encode(bin, 'hex')), 'NULL') FROM " + table +
                     " WHERE id = " + std::to_string(id)) == expected)
        << "psql reads other values";
    ExpectReadBack(connection.get(), table, id, v);
  }
}

INSTANTIATE_TEST_SUITE_P(Writers, PostgreSQLRoundTrip, ::testing::Values(Writer::Parameters, Writer::ResultSet),
                         [](const auto& info) { return info.param == Writer::Parameters ? "Parameters" : "ResultSet"; });

// So is a negative zero, which a numeric has not.
TEST(PostgreSQLValues, NotANumberTheInfinitiesAndANegativeZeroAreValues) {
  MakeTable("special", "id int, d float8, r real, n numeric");
  Ref<IZPostgreSQLConnection> connection = Connect();
  const double inf = std::numeric_limits<double>::infinity();
  const double values[] = {std::nan(""), inf, -inf, -0.0};
  Ref<IZPreparedStatement> insert = connection->PrepareStatement("INSERT INTO special VALUES (?, ?, ?, ?)");
  for (int id = 0; id < 4; ++id) {
    insert->SetInt(1, id);
    insert->SetDouble(2, values[id]);
    insert->SetFloat(3, static_cast<float>(values[id]));
    insert->SetBigDecimal(4, values[id]);
    insert->ExecuteUpdatePrepared();
  }
  EXPECT_EQ(Psql("SELECT string_agg(d || ' ' || r || ' ' || n, ',' ORDER BY id) FROM special"),
            "NaN NaN NaN,Infinity Infinity Infinity,-Infinity -Infinity -Infinity,-0 -0 0");
  Ref<IZResultSet> rows = connection->CreateStatement()->ExecuteQuery("SELECT d, r, n FROM special ORDER BY id");
  for (double value : values) {
    ASSERT_TRUE(rows->Next());
    for (int column = 1; column <= 3; ++column) {
      const double read = rows->GetDouble(column);
      if (std::isnan(value)) EXPECT_TRUE(std::isnan(read)) << column;
      else EXPECT_EQ(read, value) << column;
      if (value == 0) {
        EXPECT_EQ(std::signbit(read), column < 3) << column;
      }
    }
    // An extended number is a decimal, which has no NaN or infinity.
    if (std::isfinite(value)) EXPECT_EQ(rows->GetBigDecimal(3), 0);
    else EXPECT_THROW(rows->GetBigDecimal(3), EZSQLException);
  }
}

// A wide text goes whole where the session speaks UTF-8 and is refused by
// name where it speaks the system's code page.
TEST(PostgreSQLValues, WideTextIsExactOrRefusedByName) {
  MakeTable("wide", "note text");
  Ref<IZPostgreSQLConnection> cp1250 = Connect({"codepage=cp1250"});
  named_refusals::ExpectCzechWrittenCyrillicRefused(cp1250.get(), "wide", "note");
  Ref<IZPostgreSQLConnection> utf8 = Connect({"codepage=UTF8"});
  Ref<IZPreparedStatement> insert = utf8->PrepareStatement("INSERT INTO wide (note) VALUES (?)");
  insert->SetUnicodeString(1, named_refusals::kCyrillic);
  insert->ExecuteUpdatePrepared();
  EXPECT_EQ(Psql("SELECT string_agg(note, ',' ORDER BY note) FROM wide"), WideToUtf8(named_refusals::kCzech) + "," + WideToUtf8(named_refusals::kCyrillic));
}

// A UTF-8 session's text reads whole through the wide getter, on both result
// kinds, and a wide text edited into a cached row is stored whole.
TEST(PostgreSQLValues, AUtf8SessionsTextIsWidenedWhole) {
  const WideString both = named_refusals::kCzech + u" " + named_refusals::kCyrillic;
  MakeTable("wide_read", "id int PRIMARY KEY, note text, v varchar(40)");
  Psql("INSERT INTO wide_read VALUES (1, '" + WideToUtf8(both) + "', '" + WideToUtf8(both) + "')");
  Ref<IZPostgreSQLConnection> utf8 = Connect({"codepage=UTF8"});
  for (bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "cached" : "forward-only");
    Ref<IZStatement> statement = utf8->CreateStatement();
    if (cached) statement->SetResultSetConcurrency(rcUpdatable);
    Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT id, note, v FROM wide_read");
    ASSERT_TRUE(rows->Next());
    EXPECT_TRUE(rows->GetUnicodeString(2) == both);
    EXPECT_TRUE(rows->GetUnicodeString(3) == both);
    if (!cached) continue;
    rows->UpdateUnicodeString(3, named_refusals::kCyrillic);
    rows->UpdateRow();
  }
  EXPECT_EQ(Psql("SELECT v FROM wide_read"), WideToUtf8(named_refusals::kCyrillic));
}

// A numeric without a precision (every SUM of integers) has as many digits as
// its value: the cached row keeps its text, and a double it does not fit is
// refused by name, not read as zero.
TEST(PostgreSQLValues, NumericWithoutPrecisionKeepsEveryDigit) {
  MakeTable("bignum", "id int PRIMARY KEY, n numeric, other int");
  Psql("INSERT INTO bignum VALUES (1, 9007199254740993, 0), (2, 1e400, 0), (3, -0.1234567890123456789012345, 0)");
  Ref<IZPostgreSQLConnection> connection = Connect();
  Ref<IZStatement> statement = connection->CreateStatement();
  statement->SetResultSetConcurrency(rcUpdatable);
  Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT id, n, other FROM bignum ORDER BY id");
  const std::string printed = Psql("SELECT n FROM bignum ORDER BY id");
  std::string read;
  while (rows->Next()) {
    read += (read.empty() ? "" : "\n") + rows->GetString(2);
    rows->UpdateInt(3, 1);
    rows->UpdateRow();
  }
  EXPECT_EQ(read, printed);
  EXPECT_EQ(Psql("SELECT n FROM bignum WHERE other = 1 ORDER BY id"), printed);
  Ref<IZResultSet> sum = connection->CreateStatement()->ExecuteQuery(
      "SELECT sum(v) FROM (VALUES (9007199254740992::bigint), (1::bigint)) t(v)");
  ASSERT_TRUE(sum->Next());
  EXPECT_EQ(sum->GetMetadata()->GetColumnType(1), stString);
  EXPECT_EQ(sum->GetString(1), "9007199254740993");
  Ref<IZResultSet> huge = connection->CreateStatement()->ExecuteQuery("SELECT n FROM bignum WHERE id = 2");
  ASSERT_TRUE(huge->Next());
  try {
    huge->GetDouble(1);
    ADD_FAILURE() << "1e400 read as a double";
  } catch (const EZSQLException& e) {
    EXPECT_EQ(e.Message(), Format(SZColumnValueNotHeld, {"1" + std::string(400, '0'), "n", "a double"}));
  }
}

// A bigint, an int or a float8 that a double or a float does not hold is
// refused by name on both result kinds, never read as a neighbour.
TEST(PostgreSQLValues, ANumberADoubleOrFloatDoesNotHoldIsRefusedByName) {
  MakeTable("narrow", "id int PRIMARY KEY, b bigint, i int, d float8, r real");
  Psql("INSERT INTO narrow VALUES (1, 9007199254740993, 16777217, 123456789.125, 0.1),"
       " (2, 16777216, 16777216, 0.1, 16777216), (3, NULL, NULL, 0.30000001, NULL)");
  auto q = [](const char* column, int id) { return std::string("SELECT ") + column + " FROM narrow WHERE id = " + std::to_string(id); };
  std::vector<narrow_floats::ColumnCases> columns = narrow_floats::TableCases(q, "d");
  // A real read as a double is its float's value, which the double holds.
  columns.push_back({"r", {{q("r", 1), true, "0.1"}, {q("r", 1), false, "0.10000000149011612"}}});
  // A double whose nearest single is another number (0.3).
  columns.push_back({"d", {{q("d", 3), true, "!0.30000001"}, {q("d", 3), false, "0.30000001"}}});
  Ref<IZPostgreSQLConnection> connection = Connect();
  for (const auto& c : columns) narrow_floats::ExpectNarrowFloats(connection.get(), c.Cases, c.Column);
}

TEST(PostgreSQLValues, DatesBeforeYearOneTravelAsBC) {
  MakeTable("bc", "id int, d date, ts timestamp");
  // 15 March 44 BC is the year -43 of the calendar arithmetic; 1 BC was a leap year.
  struct {
    int id;
    const char* date;
    const char* stamp;
  } const cases[] = {
      {1, "0044-03-15 BC", "0044-03-15 12:30:00 BC"},
      {2, "0001-02-29 BC", "0001-12-31 23:59:59 BC"},
      {3, "0001-01-01", "1850-03-04 05:06:07"},
  };
  for (const auto& c : cases)
    Psql("INSERT INTO bc VALUES (" + std::to_string(c.id) + ", '" + c.date + "', '" + c.stamp + "')");
  Ref<IZPostgreSQLConnection> connection = Connect();
  Ref<IZResultSet> rows = connection->CreateStatement()->ExecuteQuery("SELECT d, ts FROM bc ORDER BY id");
  Ref<IZPreparedStatement> insert = connection->PrepareStatement("INSERT INTO bc VALUES (?, ?, ?)");
  std::vector<TDateTime> dates;
  while (rows->Next()) {
    dates.push_back(rows->GetDate(1));
    insert->SetInt(1, 10 + static_cast<int>(dates.size()));
    insert->SetDate(2, rows->GetDate(1));
    insert->SetTimestamp(3, rows->GetTimestamp(2));
    insert->ExecuteUpdatePrepared();
  }
  ASSERT_EQ(dates.size(), 3u);
  EXPECT_EQ(dates[2], EncodeDate(1, 1, 1));
  EXPECT_EQ(dates[1], EncodeDate(1, 1, 1) - 366 + 59) << "29 February 1 BC, 366 - 59 days before 1 January 1";
  for (const auto& c : cases)
    EXPECT_EQ(Psql("SELECT d || '|' || ts FROM bc WHERE id = " + std::to_string(10 + c.id)),
              std::string(c.date) + "|" + c.stamp);
}

TEST(PostgreSQLValues, ADateParameterWithATimeOfDayIsRefusedByName) {
  MakeTable("dated", "d date");
  named_refusals::ExpectDateWithTimeRefused(Connect().get(), "dated", "d");
  EXPECT_EQ(Psql("SELECT string_agg(d::text, ',') FROM dated"), "2024-02-29");
}

}  // namespace
