// MySQL result sets against the throwaway server: the column types the
// library's field descriptors map to, dates no field holds and midnight, values with NUL
// bytes, scrolling stored results and the forward-only streamed ones, and
// cached rows that read as the native cursor's getters do.

#include <gtest/gtest.h>
#include <mariadb/mysql.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <sstream>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"
#include "sql/core/sysutils.h"
#include "sql/drivers/mysql/mysql_result_set.h"
#include "tests/sql/dataset/error_of.h"
#include "tests/sql/dataset/flag_fractions.h"
#include "tests/sql/drivers/mysql/mysql_test_support.h"
#include "tests/sql/drivers/round_trip.h"

namespace {

using namespace mysql_test;
using round_trip::Hex;

// Runs sql on a fresh statement of the connection.
void Exec(IZConnection* connection, const AnsiString& sql) { connection->CreateStatement()->ExecuteUpdate(sql); }

TEST(MySQLResultSet, ColumnTypesFollowTheFieldDescriptors) {
  Ref<IZMySQLConnection> connection = Connect();
  Exec(connection.get(), "DROP TABLE IF EXISTS rs_types");
  Exec(connection.get(),
       "CREATE TABLE rs_types (c_tiny tinyint, c_tiny_u tinyint unsigned, c_small smallint, "
       "c_small_u smallint unsigned, c_medium mediumint, c_int int, c_int_u int unsigned, c_big bigint, "
       "c_big_u bigint unsigned, c_dec9 decimal(9,0), c_dec10 decimal(10,0), c_dec102 decimal(10,2), "
       "c_dec18 decimal(18,0), c_dec19 decimal(19,0), c_dec152 decimal(15,2), c_dec162 decimal(16,2), "
       "c_float float, c_double double, c_date date, c_time time, c_datetime datetime, c_timestamp timestamp NULL, "
       "c_year year, c_char char(10), c_varchar varchar(255), c_text text, c_longtext longtext, c_blob blob, "
       "c_enum enum('Y','N'), c_set set('a','b'), c_bit bit(8), c_binary binary(4), c_varbinary varbinary(8), "
       "c_geometry geometry, "
       "c_uuid uuid)");
  const struct {
    const char* column;
    TZSQLType type;
  } expected[] = {
      {"c_tiny", stByte},         {"c_tiny_u", stShort},       {"c_small", stShort},
      {"c_small_u", stInteger},   {"c_medium", stInteger},     {"c_int", stInteger},
      {"c_int_u", stLong},        {"c_big", stLong},           {"c_big_u", stString},
      {"c_dec9", stInteger},      {"c_dec10", stLong},         {"c_dec102", stDouble},
      {"c_dec18", stLong},        {"c_dec19", stString},       {"c_dec152", stDouble},
      {"c_dec162", stString},
      {"c_float", stDouble},      {"c_double", stDouble},      {"c_date", stDate},
      {"c_time", stTime},         {"c_datetime", stTimestamp}, {"c_timestamp", stTimestamp},
      {"c_year", stInteger},      {"c_char", stString},        {"c_varchar", stString},
      {"c_text", stAsciiStream},  {"c_longtext", stAsciiStream}, {"c_blob", stBinaryStream},
      {"c_enum", stString},       {"c_set", stString},         {"c_bit", stBinaryStream},
      {"c_binary", stBytes},      {"c_varbinary", stBytes},    {"c_geometry", stBinaryStream},
      {"c_uuid", stString},
  };
  Ref<IZResultSet> resultSet = connection->CreateStatement()->ExecuteQuery("SELECT * FROM rs_types");
  // The descriptions as the driver made them, before the catalogue adds to them.
  auto* native = dynamic_cast<TZMySQLResultSet*>(resultSet.get());
  ASSERT_NE(native, nullptr);
  TZColumnInfoList& columns = native->GetColumnsInfo();
  ASSERT_EQ(columns.Count(), static_cast<int>(std::size(expected)));
  for (int i = 0; i < columns.Count(); ++i) {
    SCOPED_TRACE(expected[i].column);
    EXPECT_EQ(columns[i].ColumnLabel, expected[i].column);
    EXPECT_EQ(columns[i].TableName, "rs_types");
    EXPECT_FALSE(columns[i].ReadOnly);
    EXPECT_EQ(GetSQLTypeName(columns[i].ColumnType), GetSQLTypeName(expected[i].type));
  }
  EXPECT_TRUE(columns[0].Signed);
  EXPECT_FALSE(columns[1].Signed);
  EXPECT_EQ(columns[11].Scale, 2);

  // A computed column has no table and cannot be written.
  resultSet = connection->CreateStatement()->ExecuteQuery("SELECT 1 + 1 AS two");
  TZColumnInfoList& computed = dynamic_cast<TZMySQLResultSet*>(resultSet.get())->GetColumnsInfo();
  EXPECT_TRUE(computed[0].ReadOnly);
  EXPECT_EQ(computed[0].Nullable, ntNoNulls);
}

// Field descriptors built by hand reach the boundaries no server column shows.
TEST(MySQLResultSet, TypeMappingBoundariesAndUnknownCodes) {
  Ref<IZMySQLConnection> connection = Connect();
  Ref<IZMySQLPlainDriver> plain = connection->GetPlainDriver();
  const struct {
    enum_field_types type;
    unsigned long length;
    unsigned int decimals;
    unsigned int flags;
    TZSQLType expected;
  } cases[] = {
      {MYSQL_TYPE_NEWDECIMAL, 10, 0, 0, stInteger},
      {MYSQL_TYPE_NEWDECIMAL, 11, 0, 0, stLong},
      {MYSQL_TYPE_DECIMAL, 10, 2, 0, stDouble},
      {MYSQL_TYPE_VAR_STRING, 8192, 0, 0, stString},
      {MYSQL_TYPE_VAR_STRING, 8193, 0, 0, stAsciiStream},
      {MYSQL_TYPE_NULL, 0, 0, 0, stString},
      {MYSQL_TYPE_YEAR, 4, 0, 0, stShort},
      {MYSQL_TYPE_BLOB, 65535, 0, 128, stBinaryStream},
      {MYSQL_TYPE_BLOB, 65535, 0, 0, stAsciiStream},
  };
  for (const auto& c : cases) {
    MYSQL_FIELD field{};
    field.type = c.type;
    field.length = c.length;
    field.decimals = c.decimals;
    field.flags = c.flags;
    EXPECT_EQ(ConvertMySQLFieldToSQLType(plain.get(), &field, static_cast<int>(c.flags)), c.expected)
        << "type " << c.type << " length " << c.length;
  }
  for (int code : {17, 100, 245}) {
    MYSQL_FIELD field{};
    field.type = static_cast<enum_field_types>(code);
    try {
      ConvertMySQLFieldToSQLType(plain.get(), &field, 0);
      ADD_FAILURE() << "type code " << code << " was accepted";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Unknown MySQL data type!");
    }
  }
}

// A date or moment that no date value holds is no NULL: each read of it,
// by the cursor and by the cache, is refused naming the value and column.
// Midnight is a time and day 0 a date.
TEST(MySQLResultSet, DatesNoValueHoldsAreRefusedByName) {
  Ref<IZMySQLConnection> connection = Connect();
  Exec(connection.get(), "SET SESSION sql_mode = 'ALLOW_INVALID_DATES'");
  Exec(connection.get(), "DROP TABLE IF EXISTS rs_dates");
  Exec(connection.get(), "CREATE TABLE rs_dates (id int, d date NOT NULL, t time, dt datetime(6))");
  const struct {
    const char* date;
    const char* moment;
    const char* refused;  // the value refused, in the date column (d) or the moment column (dt)
  } cases[] = {
      {"0000-00-00", "2007-03-05 12:30:15", "'0000-00-00' of column d is not a date"},
      {"2024-02-00", "2007-03-05 12:30:15", "'2024-02-00' of column d is not a date"},
      {"2024-00-01", "2007-03-05 12:30:15", "'2024-00-01' of column d is not a date"},
      {"0000-05-05", "2007-03-05 12:30:15", "'0000-05-05' of column d is not a date"},
      {"2024-02-30", "2007-03-05 12:30:15", "'2024-02-30' of column d is not a date"},
      {"1899-12-30", "0000-00-00 00:00:00", "'0000-00-00 00:00:00.000000' of column dt is not a moment"},
      {"1899-12-30", "0001-12-31 23:59:59.999999", "'0001-12-31 23:59:59.999999' of column dt is not a moment"},
      {"1899-12-30", "9999-12-31 23:59:59.999999", "'9999-12-31 23:59:59.999999' of column dt is not a moment"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refused);
    Exec(connection.get(), "DELETE FROM rs_dates");
    Exec(connection.get(), AnsiString("INSERT INTO rs_dates VALUES (1, '") + c.date + "', '00:00:00', '" + c.moment + "')");
    const int column = AnsiString(c.refused).find("column d ") != AnsiString::npos ? 2 : 4;
    Ref<IZResultSet> rows = connection->CreateStatement()->ExecuteQuery("SELECT id, d, t, dt FROM rs_dates");
    ASSERT_TRUE(rows->Next());
    EXPECT_FALSE(rows->IsNull(column));
    EXPECT_FALSE(rows->IsNull(3));
    EXPECT_EQ(rows->GetTime(3), 0);
    const AnsiString expected = AnsiString("The value ") + c.refused + " that a field can hold";
    EXPECT_EQ(ErrorOf<EZSQLException>([&] { column == 2 ? rows->GetDate(2) : rows->GetTimestamp(4); }), expected);
    Ref<IZStatement> cachedStatement = connection->CreateStatement();
    cachedStatement->SetResultSetConcurrency(rcUpdatable);
    Ref<IZResultSet> cached = cachedStatement->ExecuteQuery("SELECT id, d, t, dt FROM rs_dates");
    // The cache keeps the row: its refused value is refused on every read,
    // the others read.
    ASSERT_TRUE(cached->Next());
    for (int read = 0; read < 2; ++read) {
      EXPECT_EQ(ErrorOf<EZSQLException>([&] { column == 2 ? cached->GetDate(2) : cached->GetTimestamp(4); }), expected);
      EXPECT_EQ(ErrorOf<EZSQLException>([&] { cached->IsNull(column); }), expected);
    }
    EXPECT_EQ(cached->GetInt(1), 1);
    EXPECT_EQ(cached->GetTime(3), 0);
    EXPECT_FALSE(cached->Next());
    EXPECT_TRUE(cached->Previous());
    EXPECT_EQ(ErrorOf<EZSQLException>([&] { cached->GetString(column); }), expected);
  }
}

TEST(MySQLResultSet, ReadsTypedValuesAndKeepsNulBytes) {
  Ref<IZMySQLConnection> connection = Connect();
  Ref<IZResultSet> rows = connection->CreateStatement()->ExecuteQuery(
      "SELECT CAST(-42 AS SIGNED), 2.5e0, 'yes', 'abc', X'610062', CAST(18446744073709551615 AS UNSIGNED), NULL");
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->GetInt(1), -42);
  EXPECT_EQ(rows->GetLong(1), -42);
  EXPECT_DOUBLE_EQ(rows->GetDouble(2), 2.5);
  EXPECT_TRUE(rows->GetBoolean(3));
  EXPECT_THROW(rows->GetInt(4), EZSQLException);  // not a number: refused, never 0
  EXPECT_EQ(rows->GetString(5), AnsiString("a\0b", 3));
  EXPECT_EQ(std::strcmp(rows->GetPChar(4), "abc"), 0);
  EXPECT_EQ(rows->GetUnicodeString(4), u"abc");
  EXPECT_DOUBLE_EQ(static_cast<double>(rows->GetBigDecimal(6)), 18446744073709551615.0);
  EXPECT_TRUE(rows->IsNull(7));
  EXPECT_EQ(rows->GetString(7), "");
  EXPECT_TRUE(rows->WasNull());
  EXPECT_EQ(rows->GetPChar(7), nullptr);
  EXPECT_THROW(rows->GetString(0), ERangeError);
  EXPECT_FALSE(rows->Next());
  try {
    rows->GetString(1);
    ADD_FAILURE() << "read past the last row";
  } catch (const EZSQLException& e) {
    EXPECT_EQ(e.Message(), "Row data is not available");
  }
}

// A number a whole-number getter cannot hold is refused by the column's
// name, never wrapped or read as 0; one it holds, to its edges, reads exactly.
TEST(MySQLResultSet, NarrowGettersRefuseANumberTheyCannotHold) {
  Ref<IZMySQLConnection> connection = Connect();
  Ref<IZResultSet> rows = connection->CreateStatement()->ExecuteQuery(
      "SELECT 70000 AS a, -129 AS b, 127 AS c, 2147483648 AS d, CAST(18446744073709551615 AS UNSIGNED) AS e,"
      " -9223372036854775808 AS f, -32768 AS g");
  ASSERT_TRUE(rows->Next());
  auto refused = [](const char* value, const char* column, const char* what) {
    return Format(SZColumnValueNotHeld, {value, column, what});
  };
  EXPECT_EQ(ErrorOf<EZSQLException>([&] { rows->GetShort(1); }), refused("70000", "a", "a 16-bit whole number"));
  EXPECT_EQ(ErrorOf<EZSQLException>([&] { rows->GetByte(1); }), refused("70000", "a", "an 8-bit whole number"));
  EXPECT_EQ(rows->GetInt(1), 70000);
  EXPECT_EQ(ErrorOf<EZSQLException>([&] { rows->GetByte(2); }), refused("-129", "b", "an 8-bit whole number"));
  EXPECT_EQ(rows->GetShort(2), -129);
  EXPECT_EQ(rows->GetByte(3), 127);
  EXPECT_EQ(ErrorOf<EZSQLException>([&] { rows->GetInt(4); }), refused("2147483648", "d", "a 32-bit whole number"));
  EXPECT_EQ(rows->GetLong(4), 2147483648LL);
  EXPECT_EQ(ErrorOf<EZSQLException>([&] { rows->GetLong(5); }),
            refused("18446744073709551615", "e", "a 64-bit whole number"));
  EXPECT_EQ(rows->GetLong(6), INT64_MIN);
  EXPECT_EQ(rows->GetShort(7), -32768);

  // A fraction, an exponent or a letter makes no whole number; a fraction of
  // zeros does, and reads as the number it names.
  rows = connection->CreateStatement()->ExecuteQuery(
      "SELECT 12.5 AS h, 1e20 AS i, CAST(70000 AS DECIMAL(9,2)) AS j, '70000x' AS k, CAST(-12 AS DECIMAL(4,2)) AS l");
  ASSERT_TRUE(rows->Next());
  const struct {
    const char *text, *column;
    bool intHolds;
  } kNotShort[] = {{"12.5", "h", false}, {"1e20", "i", false}, {"70000.00", "j", true}, {"70000x", "k", false}};
  for (int i = 0; i < static_cast<int>(std::size(kNotShort)); ++i) {
    const auto& c = kNotShort[i];
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ErrorOf<EZSQLException>([&] { rows->GetShort(i + 1); }),
              refused(c.text, c.column, "a 16-bit whole number"));
    if (!c.intHolds) {
      EXPECT_EQ(ErrorOf<EZSQLException>([&] { rows->GetInt(i + 1); }),
                refused(c.text, c.column, "a 32-bit whole number"));
    }
  }
  EXPECT_EQ(rows->GetInt(3), 70000);
  EXPECT_EQ(rows->GetLong(3), 70000);
  EXPECT_EQ(rows->GetByte(5), -12);
}

// Each whole-number getter at its edges, from the cursor and from the cache:
// its least and greatest values read exactly; one beyond either side, and a
// fraction that is not all zeros however deep its first other digit lies,
// are refused. A BIGINT, a wide DECIMAL (a text in the cache) and a narrow
// one (a double there) each carry the values they can hold.
TEST(MySQLResultSet, WholeNumberGettersAtTheirEdgesForwardAndCached) {
  Ref<IZMySQLConnection> connection = Connect();
  Exec(connection.get(), "DROP TABLE IF EXISTS rs_edges");
  Exec(connection.get(), "CREATE TABLE rs_edges (id int PRIMARY KEY, n bigint, w decimal(26,6), d decimal(15,6))");
  const struct {
    const char* text;
    std::optional<long long> whole;
  } kEdges[] = {
      {"-129", -129},
      {"-128", -128},
      {"127", 127},
      {"128", 128},
      {"-32769", -32769},
      {"-32768", -32768},
      {"32767", 32767},
      {"32768", 32768},
      {"-2147483649", -2147483649LL},
      {"-2147483648", -2147483648LL},
      {"2147483647", 2147483647},
      {"2147483648", 2147483648LL},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775809", std::nullopt},
      {"9223372036854775808", std::nullopt},
      {"12.05", std::nullopt},
      {"12.005", std::nullopt},
      {"12.000001", std::nullopt},
      {"-0.000001", std::nullopt},
      {"-12.000000", -12},
  };
  for (int i = 0; i < static_cast<int>(std::size(kEdges)); ++i) {
    const AnsiString value = kEdges[i].text;
    const bool bigint = kEdges[i].whole.has_value() && value.find('.') == AnsiString::npos;
    const bool narrow = std::fabs(std::strtold(value.c_str(), nullptr)) < 1e9L;
    Exec(connection.get(), Format("INSERT INTO rs_edges VALUES (%d, %s, %s, %s)",
                                  {i, bigint ? value : "NULL", value, narrow ? value : "NULL"}));
  }
  const struct {
    int bits;
    std::function<long long(IZResultSet&, int)> get;
  } kGetters[] = {
      {8, [](IZResultSet& r, int c) -> long long { return r.GetByte(c); }},
      {16, [](IZResultSet& r, int c) -> long long { return r.GetShort(c); }},
      {32, [](IZResultSet& r, int c) -> long long { return r.GetInt(c); }},
      {64, [](IZResultSet& r, int c) -> long long { return r.GetLong(c); }},
  };
  for (const bool cached : {false, true}) {
    Ref<IZStatement> statement = connection->CreateStatement();
    if (cached) statement->SetResultSetConcurrency(rcUpdatable);
    Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT n, w, d FROM rs_edges ORDER BY id");
    for (const auto& edge : kEdges) {
      ASSERT_TRUE(rows->Next());
      for (int column = 1; column <= 3; ++column) {
        if (rows->IsNull(column)) continue;
        for (const auto& getter : kGetters) {
          SCOPED_TRACE(Format("%s in column %s by the %s-bit getter, cached %s",
                              {edge.text, IntToStr(column), IntToStr(getter.bits), IntToStr(int(cached))}));
          const long long least = getter.bits == 64 ? INT64_MIN : -(1LL << (getter.bits - 1));
          const long long most = getter.bits == 64 ? INT64_MAX : (1LL << (getter.bits - 1)) - 1;
          long long read = 0;
          const std::string error = ErrorOf<Exception>([&] { read = getter.get(*rows, column); });
          // The cache holds a wide DECIMAL as its text, and reads a whole
          // number only from a text of digits alone.
          const bool text = cached && column == 2;
          if (edge.whole && *edge.whole >= least && *edge.whole <= most && !text) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(read, *edge.whole);
          } else {
            EXPECT_NE(error, "") << "read as " << read;
          }
        }
      }
    }
  }
}

// A Boolean, a float, a double and an extended number from the cursor and
// from the cache alike: the value exactly, or a refusal naming the column. A
// text is a Boolean when it is a flag's word, 0 or 1; a DECIMAL(40,0) has
// more digits than a long double keeps, and a double keeps fewer still.
TEST(MySQLResultSet, ValuesAGetterCannotHoldAreRefusedForwardAndCached) {
  Ref<IZMySQLConnection> connection = Connect();
  Exec(connection.get(), "DROP TABLE IF EXISTS rs_beyond");
  Exec(connection.get(), "CREATE TABLE rs_beyond (id int PRIMARY KEY, s varchar(5), d double, dc decimal(40,0),"
                         " dt date DEFAULT '2024-02-29', t time DEFAULT '00:00:01',"
                         " m datetime(6) DEFAULT '1999-12-31 23:59:59.5')");
  Exec(connection.get(),
       "INSERT INTO rs_beyond (id, s, d, dc) VALUES (1, '1.5', 1e300, 123456789012345678901234567890),"
       " (2, '-1', 3.5e38, -99999999999999999999999999999), (3, '2', 1.5, 18446744073709551615),"
       " (4, ' 1', 0, -1), (5, 'no', -2, 10000000000000000000000000000000000000)");
  const struct {
    std::optional<bool> flag, doubleFlag;  // nullopt: refused
    std::optional<float> single;
    std::optional<long double> extended;
    std::optional<double> decimalDouble;
  } kRows[] = {
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {std::nullopt, std::nullopt, 1.5f, 18446744073709551615.0L, std::nullopt},
      {true, false, 0.0f, -1.0L, -1.0},
      {false, true, -2.0f, 1e37L, 1e37},
  };
  // The value read, or a refusal naming the column (any refusal without one).
  auto check = [](auto get, const auto& expected, const char* column) {
    decltype(get()) value{};
    const std::string error = ErrorOf<Exception>([&] { value = get(); });
    if (expected) {
      EXPECT_EQ(error, "");
      EXPECT_EQ(value, *expected);
    } else {
      EXPECT_NE(error.find(column ? std::string("column ") + column + " " : ""), std::string::npos) << error;
      EXPECT_NE(error, "");
    }
  };
  for (const bool cached : {false, true}) {
    Ref<IZStatement> statement = connection->CreateStatement();
    if (cached) statement->SetResultSetConcurrency(rcUpdatable);
    Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT s, d, dc, dt, t, m FROM rs_beyond ORDER BY id");
    for (const auto& row : kRows) {
      ASSERT_TRUE(rows->Next());
      SCOPED_TRACE(Format("row %s, cached %s", {rows->GetString(1), IntToStr(int(cached))}));
      check([&] { return rows->GetBoolean(1); }, row.flag, "s");
      check([&] { return rows->GetBoolean(2); }, row.doubleFlag, "d");
      // The cache refuses a float's overflow without the column's name.
      check([&] { return rows->GetFloat(2); }, row.single, cached ? nullptr : "d");
      check([&] { return rows->GetBigDecimal(3); }, row.extended, "dc");
      check([&] { return rows->GetDouble(3); }, row.decimalDouble, "dc");
      // A date, time or moment is no flag, refused naming its column's place.
      for (const char* column : {"4", "5", "6"})
        check([&] { return rows->GetBoolean(std::atoi(column)); }, std::optional<bool>(), column);
    }
  }
  Exec(connection.get(), "DROP TABLE rs_beyond");
}

// A NUL inside a text column is one of its characters. The cursor and the
// cache give the text whole, on a UTF-8 and on a Windows-1250 session, and
// the cache reaches the row after it.
TEST(MySQLResultSet, TextsHoldingNulAreReadWhole) {
  for (const char* codepage : {"codepage=utf8mb4", "codepage=cp1250"}) {
    SCOPED_TRACE(codepage);
    Ref<IZMySQLConnection> connection = Connect({codepage});
    Exec(connection.get(), "DROP TABLE IF EXISTS rs_nul");
    Exec(connection.get(), "CREATE TABLE rs_nul (id int, v varchar(3), x text) CHARACTER SET utf8mb4");
    Exec(connection.get(), "INSERT INTO rs_nul VALUES (1, CONCAT('x', CHAR(0), 'y'), CONCAT(CHAR(0), 'z', CHAR(0))),"
                           " (2, 'b', 'c')");
    EXPECT_EQ(QueryValue(connection.get(), "SELECT CONCAT(HEX(v), '/', HEX(x)) FROM rs_nul WHERE id = 1"),
              "780079/007A00");
    Ref<IZResultSet> rows = connection->CreateStatement()->ExecuteQuery("SELECT v, x FROM rs_nul ORDER BY id");
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(Hex(rows->GetString(1)), Hex(AnsiString("x\0y", 3)));
    EXPECT_EQ(Hex(rows->GetString(2)), Hex(AnsiString("\0z\0", 3)));
    Ref<IZStatement> cachedStatement = connection->CreateStatement();
    cachedStatement->SetResultSetConcurrency(rcUpdatable);
    Ref<IZResultSet> cached = cachedStatement->ExecuteQuery("SELECT x, v FROM rs_nul ORDER BY id");
    ASSERT_TRUE(cached->Next());
    EXPECT_EQ(Hex(cached->GetString(2)), Hex(AnsiString("x\0y", 3)));
    EXPECT_EQ(cached->GetUnicodeString(2), WideString(u"x\0y", 3));
    EXPECT_EQ(Hex(cached->GetString(1)), Hex(AnsiString("\0z\0", 3)));
    ASSERT_TRUE(cached->Next());
    EXPECT_EQ(cached->GetString(2), "b");
  }
}

// The cache takes each row straight from the library's texts: every value
// reads as the native cursor's getters read it, edge values included.
TEST(MySQLResultSet, CachedRowsReadAsTheCursorDoes) {
  Ref<IZMySQLConnection> connection = Connect();
  Exec(connection.get(), "SET SESSION sql_mode = ''");
  Exec(connection.get(), "DROP TABLE IF EXISTS rs_cached");
  Exec(connection.get(),
       "CREATE TABLE rs_cached (id int PRIMARY KEY, i int, u int unsigned, b tinyint, s smallint, l bigint,"
       " ul bigint unsigned, n decimal(10,2), wide decimal(30,5), whole decimal(12,0), d double, f float,"
       " v varchar(3), x text, dt date, tm time(1), ts datetime(3), vb varbinary(4), bl blob, bt bit(3),"
       " y year, e enum('a','b'))");
  Exec(connection.get(),
       "INSERT INTO rs_cached VALUES (1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,"
       " NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
       " (2, -2147483648, 4294967295, -128, -32768, -9223372036854775808, 18446744073709551615, -12345678.99,"
       " -1234567890123456789012345.12345, -99999999999, -1.7976931348623157e308, -3.4e38, 'abc', 'text',"
       " '2024-02-29', '-838:59:59', '2024-02-29 23:59:58.125', X'00FF0061', X'000102', b'101', 2155, 'b'),"
       " (3, 2147483647, 0, 127, 32767, 9223372036854775807, 9007199254740993, 0.01, 0.00001, 0,"
       " 0.1, 0.1, '', '', '1000-01-01', '25:30:00.5', '9999-12-31 23:59:59.999', X'', X'', b'0', 0, ''),"
       " (4, 0, 1, 0, 0, 0, 0, 0, 0, 1, 4.9e-324, 1e-30, 'x y', REPEAT('t', 300), '1899-12-30', '00:00:00',"
       " '1000-01-01 00:00:00.999', X'0A', X'FF', b'111', 1901, 'a')");
  const char* kSelect = "SELECT * FROM rs_cached ORDER BY id";
  Ref<IZResultSet> native = connection->CreateStatement()->ExecuteQuery(kSelect);
  Ref<IZStatement> cachedStatement = connection->CreateStatement();
  cachedStatement->SetResultSetConcurrency(rcUpdatable);
  Ref<IZResultSet> cached = cachedStatement->ExecuteQuery(kSelect);
  ASSERT_NE(dynamic_cast<TZMySQLCachedResultSet*>(cached.get()), nullptr);
  Ref<IZResultSetMetadata> metadata = native->GetMetadata();
  const int columns = metadata->GetColumnCount();
  int rows = 0;
  for (; native->Next(); ++rows) {
    ASSERT_TRUE(cached->Next());
    for (int column = 1; column <= columns; ++column) {
      SCOPED_TRACE("row " + std::to_string(rows + 1) + ", column " + metadata->GetColumnLabel(column));
      ASSERT_EQ(cached->IsNull(column), native->IsNull(column));
      if (native->IsNull(column)) continue;
      switch (metadata->GetColumnType(column)) {
        case stByte:
        case stShort:
        case stInteger:
        case stLong: EXPECT_EQ(cached->GetLong(column), native->GetLong(column)); break;
        case stDouble: EXPECT_EQ(cached->GetDouble(column), native->GetDouble(column)); break;
        case stDate: EXPECT_EQ(cached->GetDate(column), native->GetDate(column)); break;
        case stTime: EXPECT_EQ(cached->GetTime(column), native->GetTime(column)); break;
        case stTimestamp: EXPECT_EQ(cached->GetTimestamp(column), native->GetTimestamp(column)); break;
        case stAsciiStream:
        case stBinaryStream:
          EXPECT_EQ(Hex(cached->GetBlob(column)->GetString()), Hex(native->GetBlob(column)->GetString()));
          break;
        default: EXPECT_EQ(Hex(cached->GetString(column)), Hex(native->GetString(column))); break;
      }
    }
  }
  EXPECT_EQ(rows, 4);
  EXPECT_FALSE(cached->Next());
  // A few values by themselves, so that a cursor and cache both wrong show.
  ASSERT_TRUE(cached->MoveAbsolute(2));
  EXPECT_EQ(cached->GetInt(2), INT32_MIN);
  EXPECT_EQ(cached->GetLong(3), 4294967295LL);
  EXPECT_EQ(cached->GetLong(6), INT64_MIN);
  EXPECT_EQ(cached->GetString(7), "18446744073709551615");
  EXPECT_EQ(cached->GetString(9), "-1234567890123456789012345.12345");
  EXPECT_EQ(cached->GetDouble(11), -1.7976931348623157e308);
  EXPECT_NEAR(cached->GetTime(16), -(838 + (59 * 60 + 59) / 3600.0) / 24, 1e-9);
  EXPECT_NEAR(cached->GetTimestamp(17), EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 58, 125), 1e-9);
  EXPECT_EQ(Hex(cached->GetString(18)), Hex(AnsiString("\0\xFF\0a", 4)));
  ASSERT_TRUE(cached->MoveAbsolute(3));
  EXPECT_EQ(cached->GetLong(6), INT64_MAX);
  EXPECT_EQ(cached->GetDouble(11), 0.1);
  EXPECT_NEAR(cached->GetTime(16), (25.5 + 0.5 / 3600) / 24, 1e-9);
  EXPECT_EQ(SqlDateText(cached->GetDate(15)), "1000-01-01");
  EXPECT_EQ(SqlTimestampText(cached->GetTimestamp(17)), "9999-12-31 23:59:59.999");
}

class MySQLFiveRows : public ::testing::Test {
protected:
  void SetUp() override {
    connection = Connect();
    Exec(connection.get(), "DROP TABLE IF EXISTS rs_five");
    Exec(connection.get(), "CREATE TABLE rs_five (n int)");
    Exec(connection.get(), "INSERT INTO rs_five VALUES (1), (2), (3), (4), (5)");
  }
  Ref<IZMySQLConnection> connection;
};

TEST_F(MySQLFiveRows, StoredResultsMoveAbsolutely) {
  Ref<IZResultSet> rows = connection->CreateStatement()->ExecuteQuery("SELECT n FROM rs_five ORDER BY n");
  EXPECT_TRUE(rows->MoveAbsolute(-1));
  EXPECT_EQ(rows->GetRow(), 5);
  EXPECT_EQ(rows->GetInt(1), 5);
  EXPECT_TRUE(rows->MoveAbsolute(2));
  EXPECT_EQ(rows->GetInt(1), 2);
  // Beyond one past the end nothing moves.
  EXPECT_TRUE(rows->MoveAbsolute(7));
  EXPECT_EQ(rows->GetRow(), 2);
  EXPECT_FALSE(rows->MoveAbsolute(0));
  EXPECT_TRUE(rows->IsBeforeFirst());
  EXPECT_FALSE(rows->MoveAbsolute(6));
  EXPECT_TRUE(rows->IsAfterLast());
  EXPECT_TRUE(rows->Previous());
  EXPECT_EQ(rows->GetInt(1), 5);
}

TEST_F(MySQLFiveRows, StreamedResultsReadForwardOnly) {
  TStringList properties;
  properties.Add("useresult=true");
  Ref<IZStatement> statement = connection->CreateStatementWithProperties(&properties);
  statement->SetResultSetType(rtForwardOnly);
  Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT n FROM rs_five ORDER BY n");
  ASSERT_NE(dynamic_cast<TZMySQLResultSet*>(rows.get()), nullptr);
  // Typed reads work while the session is busy streaming the rows.
  int sum = 0;
  while (rows->Next()) sum += rows->GetInt(1);
  EXPECT_EQ(sum, 15);
  try {
    rows->MoveAbsolute(1);
    ADD_FAILURE() << "a streamed result moved back";
  } catch (const EZSQLException& e) {
    EXPECT_EQ(e.Message(), "Operation is not allowed in FORWARD ONLY mode");
  }

  // A streamed result asked to scroll comes cached.
  statement->SetResultSetType(rtScrollInsensitive);
  rows = statement->ExecuteQuery("SELECT n FROM rs_five ORDER BY n");
  EXPECT_TRUE(rows->Last());
  EXPECT_EQ(rows->GetInt(1), 5);
  EXPECT_TRUE(rows->First());
  EXPECT_EQ(rows->GetInt(1), 1);
}

// The server fails the SELECT at its 5,000th row ("Subquery returns more
// than 1 row"), after the rows before it have gone out. However the rows
// are taken, reading must end in that error, never in a short result that
// looks complete; and the session must serve the next query.
TEST(MySQLResultSet, AnErrorInMidResultIsRaised) {
  constexpr char kFailsAt5000[] =
      "SELECT s.seq, (SELECT x.seq FROM seq_1_to_2 x WHERE s.seq = 5000) FROM seq_1_to_10000 s";
  const struct {
    const char* name;
    bool useResult;
    TZResultSetType type;
  } cases[] = {
      {"stored", false, rtScrollInsensitive},
      {"streamed", true, rtForwardOnly},
      {"streamed and cached", true, rtScrollInsensitive},
  };
  Ref<IZMySQLConnection> connection = Connect();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TStringList properties;
    properties.Add(c.useResult ? "useresult=true" : "useresult=false");
    Ref<IZStatement> statement = connection->CreateStatementWithProperties(&properties);
    statement->SetResultSetType(c.type);
    int rows = 0;
    try {
      Ref<IZResultSet> resultSet = statement->ExecuteQuery(kFailsAt5000);
      while (resultSet->Next()) ++rows;
      ADD_FAILURE() << "ended after " << rows << " rows without an error";
    } catch (const EZSQLException& e) {
      EXPECT_EQ(e.Message(), "SQL Error: Subquery returns more than 1 row");
      EXPECT_LT(rows, 5000);
    }
    EXPECT_EQ(QueryValue(connection.get(), "SELECT 42"), "42");
  }
}

TEST_F(MySQLFiveRows, MaxRowsStopsFetching) {
  Ref<IZStatement> statement = connection->CreateStatement();
  statement->SetMaxRows(2);
  Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT n FROM rs_five ORDER BY n");
  EXPECT_TRUE(rows->Next());
  EXPECT_TRUE(rows->Next());
  EXPECT_FALSE(rows->Next());
  EXPECT_FALSE(rows->MoveAbsolute(3));
}

}  // namespace

namespace {

std::string Utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

// What the mariadb client prints for sql, as one line.
std::string ClientLine(std::u8string_view sql) {
  std::string out = MariaDbServer::Get().Client("SET NAMES utf8mb4; " + std::string(sql.begin(), sql.end()), "kalmir");
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace

// A session in Windows-1250 reads every text exactly or refuses it by its
// column, row and character, never as "?": texts, ENUM and SET members,
// JSON, names of columns and tables and the server's errors; bytes stay
// bytes, and a wide read keeps what the code page lacks. Only what a SHOW
// statement lists (names, types) reads with "?" for it.
TEST(MySQLResultSet, ACodePageSessionReadsTextsExactlyOrRefusesThemByName) {
  ClientLine(
      u8"DROP TABLE IF EXISTS `rs_žluťoučký`; CREATE TABLE `rs_žluťoučký` (id INT PRIMARY KEY, `kůň` VARCHAR(10),"
      u8" e ENUM('Plzeň', 'проба'), s SET('á', 'Ω'), j JSON, b VARBINARY(4), t TEXT COLLATE utf8mb4_bin)"
      u8" CHARACTER SET utf8mb4;"
      u8"INSERT INTO `rs_žluťoučký` VALUES (1, 'Příliš', 'Plzeň', 'á', '\"Čí\"', X'C3A93F80', 'žár'),"
      u8" (2, '你們好嗎', 'проба', 'á,Ω', '\"Ω\"', X'3F', 'Ωmega')");
  Ref<IZMySQLConnection> connection = Connect({"codepage=cp1250"});
  Ref<IZResultSet> rows = connection->CreateStatement()->ExecuteQuery("SELECT * FROM `rs_žluťoučký` ORDER BY id");
  Ref<IZResultSetMetadata> columns = rows->GetMetadata();
  EXPECT_EQ(Hex(columns->GetColumnLabel(2)), Hex(AnsiString("kůň")));
  EXPECT_EQ(Hex(columns->GetTableName(2)), Hex(AnsiString("rs_žluťoučký")));
  EXPECT_EQ(columns->GetColumnType(2), stString);
  EXPECT_EQ(columns->GetPrecision(2), 10);
  ASSERT_TRUE(rows->Next());
  const AnsiString row1[] = {"1", "Příliš", "Plzeň", "á", "\"Čí\"", AnsiString("\xC3\xA9?\x80", 4), "žár"};
  for (int column = 2; column <= 7; ++column) EXPECT_EQ(Hex(rows->GetString(column)), Hex(row1[column - 1])) << column;
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(Hex(rows->GetString(6)), "3F");
  const struct {
    int column;
    const char* message;
  } refused[] = {
      {2, "The value of column kůň in row 2 holds the character U+4F60, which the connection's code page cannot carry"},
      {3, "The value of column e in row 2 holds the character U+043F, which the connection's code page cannot carry"},
      {4, "The value of column s in row 2 holds the character U+03A9, which the connection's code page cannot carry"},
      {5, "The value of column j in row 2 holds the character U+03A9, which the connection's code page cannot carry"},
      {7, "The value of column t in row 2 holds the character U+03A9, which the connection's code page cannot carry"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.column);
    try {
      ADD_FAILURE() << "read as " << Hex(rows->GetString(c.column));
    } catch (const EZSQLException& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  const std::string chinese = Utf8(u8"你們好嗎"), omega = Utf8(u8"Ωmega");
  EXPECT_EQ(WideToUtf8(rows->GetUnicodeString(2)), chinese);
  EXPECT_EQ(WideToUtf8(rows->GetUnicodeString(7)), omega);
  // A stored result keeps the rows after a refused one within reach.
  EXPECT_FALSE(rows->Next());
  try {
    connection->CreateStatement()->ExecuteQuery("SELECT * FROM `žádná_tabulka`");
    ADD_FAILURE() << "no error";
  } catch (const EZSQLException& e) {
    EXPECT_NE(e.Message().find("žádná_tabulka"), AnsiString::npos) << e.Message();
  }
  EXPECT_EQ(ClientLine(u8"SELECT HEX(`kůň`) FROM `rs_žluťoučký` WHERE id = 2"), "E4BDA0E58091E5A5BDE5978E");
  // A SHOW statement lists names and types: there the code page's "?" stands in.
  Ref<IZResultSet> listed = connection->CreateStatement()->ExecuteQuery("SHOW COLUMNS FROM `rs_žluťoučký` LIKE 'e'");
  ASSERT_TRUE(listed->Next());
  EXPECT_EQ(listed->GetString(2), "enum('Plzeň','" + AnsiString(5, '?') + "')");
}

// A "?" the server sends for bytes that have no character in the column's
// character set is refused by every text getter, a real one read, on either
// session.
TEST(MySQLResultSet, AQuestionMarkSentForBytesWithNoCharacterIsRefusedByName) {
  ClientLine(u8"DROP TABLE IF EXISTS rs_sent; CREATE TABLE rs_sent (k INT, t TEXT CHARACTER SET cp1250);"
             u8" INSERT INTO rs_sent VALUES (1, _cp1250 X'7881'), (2, 'y?')");
  for (const char* page : {"codepage=cp1250", "codepage=utf8mb4"}) {
    SCOPED_TRACE(page);
    Ref<IZMySQLConnection> connection = Connect({page});
    Ref<IZResultSet> rows = connection->CreateStatement()->ExecuteQuery("SELECT t FROM rs_sent ORDER BY k");
    ASSERT_TRUE(rows->Next());
    const AnsiString refusal = "The value \"x?\" of column t in row 1 cannot be read exactly: column t of table"
                               " kalmir.rs_sent holds bytes with no character in its character set cp1250, which"
                               " the server sends as \"?\" as well";
    for (int getter = 0; getter < 2; ++getter)
      try {
        ADD_FAILURE() << "read as " << (getter ? WideToUtf8(rows->GetUnicodeString(1)) : rows->GetString(1));
      } catch (const EZSQLException& e) {
        EXPECT_EQ(e.Message(), refusal);
      }
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(rows->GetString(1), "y?");
    EXPECT_EQ(WideToUtf8(rows->GetUnicodeString(1)), "y?");
  }
  ClientLine(u8"DROP TABLE rs_sent");
}

// Where the server cannot be asked what a "?" stands for (a computed
// column, a derived table, a common table expression, also one only the
// server sees: read by a called procedure or in a versioned comment, a
// streamed result), a text holding one is refused by name on every getter;
// one without "?", and a real "?" of a table's column in a stored result,
// read as sent.
TEST(MySQLResultSet, AQuestionMarkThatCannotBeCheckedIsRefusedByName) {
  ClientLine(u8"DROP TABLE IF EXISTS rs_traced, rs_exact; CREATE TABLE rs_traced (k INT, t TEXT CHARACTER SET cp1250,"
             u8" u VARCHAR(9) CHARACTER SET utf8mb4); INSERT INTO rs_traced VALUES (1, _cp1250 X'7881', 'y?'),"
             u8" (2, 'ab', 'cd'); CREATE TABLE rs_exact (k INT, t TEXT CHARACTER SET cp1250);"
             u8" DROP PROCEDURE IF EXISTS rs_derived;"
             u8" CREATE PROCEDURE rs_derived() SELECT v FROM (SELECT t AS v, k FROM rs_traced) d WHERE k = 1");
  // What the server would pass for "x?" is other bytes.
  ASSERT_EQ(ClientLine(u8"SELECT HEX(t) FROM rs_traced WHERE k = 1"), "7881");
  const AnsiString untraced = " cannot be read exactly: the server sends \"?\" also for bytes with no character"
                              " in UTF-8, and the column is no table's column whose bytes could be checked";
  const AnsiString streamed = " cannot be read exactly: while the rows of a streamed result come, the server"
                              " cannot be asked whether column t of table kalmir.rs_traced sends other bytes";
  const struct {
    const char* sql;
    bool stream;
    const char* read;  // nullptr: refused by the message below
    AnsiString refusal;
  } cases[] = {
      {"SELECT CONCAT(t, '') AS v FROM rs_traced WHERE k = 1", false, nullptr, untraced},
      {"SELECT LOWER(t) AS v FROM rs_traced WHERE k = 1", false, nullptr, untraced},
      {"SELECT v FROM (SELECT t AS v, k FROM rs_traced) d WHERE k = 1", false, nullptr, untraced},
      {"WITH c AS (SELECT t AS v, k FROM rs_traced) SELECT v FROM c WHERE k = 1", false, nullptr, untraced},
      // Named like a table whose column t holds nothing sent alike.
      {"SELECT t AS v FROM (SELECT t, k FROM rs_traced) rs_exact WHERE k = 1", false, nullptr, untraced},
      {"WITH `rs_exact` AS (SELECT t, k FROM rs_traced) SELECT t AS v FROM rs_exact WHERE k = 1", false, nullptr,
       untraced},
      {"CALL rs_derived()", false, nullptr, untraced},
      {"/*!WITH c AS (SELECT t AS v, k FROM rs_traced) SELECT v FROM c WHERE k = 1 */", false, nullptr, untraced},
      {"SELECT t AS v FROM rs_traced WHERE k = 1", true, nullptr, streamed},
      {"SELECT CONCAT(t, '') AS v FROM rs_traced WHERE k = 2", false, "ab", ""},
      {"SELECT t AS v FROM rs_traced WHERE k = 2", true, "ab", ""},
      {"SELECT u AS v FROM rs_traced WHERE k = 1", false, "y?", ""},
  };
  for (const char* page : {"codepage=cp1250", "codepage=utf8mb4"})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(page) + ": " + c.sql);
      Ref<IZMySQLConnection> connection = Connect({page, c.stream ? "useresult=true" : "useresult=false"});
      Ref<IZResultSet> rows = connection->CreateStatement()->ExecuteQuery(c.sql);
      ASSERT_TRUE(rows->Next());
      if (c.read) {
        EXPECT_EQ(rows->GetString(1), c.read);
        EXPECT_EQ(WideToUtf8(rows->GetUnicodeString(1)), c.read);
        continue;
      }
      for (int getter = 0; getter < 2; ++getter) {
        const AnsiString message = ErrorOf<EZSQLException>(
            [&] { getter ? (void)rows->GetUnicodeString(1) : (void)rows->GetString(1); });
        EXPECT_EQ(message.substr(0, 35), "The value \"x?\" of column v in row 1");
        EXPECT_NE(message.find(c.refusal), AnsiString::npos) << message;
      }
    }
  ClientLine(u8"DROP TABLE rs_traced, rs_exact; DROP PROCEDURE rs_derived");
}

// The server sends a FLOAT rounded to six digits. A value those digits give
// back reads exactly on every getter and in a cache; one they do not (and
// any value sent alike with it) is refused by name, as is every FLOAT the
// server cannot be asked about. The client's double of each value judges.
TEST(MySQLResultSet, AFloatTheServerSendsRoundedIsRefusedByName) {
  ClientLine(u8"DROP TABLE IF EXISTS rs_float; CREATE TABLE rs_float (k INT PRIMARY KEY, f FLOAT);"
             u8" INSERT INTO rs_float VALUES (1, 0.1), (2, -0.1), (3, 1.4e-45), (4, 1e-37), (5, 3.40282e38),"
             u8" (6, 3.402823466e38), (7, 16777217), (8, 1.17549435e-38), (9, 1000000.0625), (10, 1234567.1)");
  // Rows 1-4 are sent with digits enough; 6-10 are not, and 5 is sent as 6 is.
  const int readable = 4;
  std::vector<float> stored;
  std::istringstream client(ClientLine(u8"SELECT GROUP_CONCAT(CAST(f AS DOUBLE) ORDER BY k SEPARATOR ' ') FROM rs_float"));
  for (double value = 0; client >> value;) stored.push_back(static_cast<float>(value));
  ASSERT_EQ(stored.size(), 10u);
  Ref<IZMySQLConnection> connection = Connect({"codepage=cp1250"});
  for (bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "cached" : "native");
    Ref<IZStatement> statement = connection->CreateStatement();
    if (cached) statement->SetResultSetConcurrency(rcUpdatable);
    Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT k, f FROM rs_float ORDER BY k");
    for (int k = 1; rows->Next(); ++k) {
      SCOPED_TRACE(k);
      if (k <= readable) {
        EXPECT_EQ(rows->GetFloat(2), stored[k - 1]);
        EXPECT_EQ(static_cast<float>(rows->GetDouble(2)), stored[k - 1]);
        continue;
      }
      for (int getter = 0; getter < 3; ++getter) {
        const AnsiString message = ErrorOf<EZSQLException>([&] {
          getter == 0 ? (void)rows->GetFloat(2) : getter == 1 ? (void)rows->GetDouble(2) : (void)rows->GetString(2);
        });
        EXPECT_NE(message.find("of column f in row " + std::to_string(k) + " cannot be read exactly: the server sends it"
                               " rounded to six digits, and column f of table kalmir.rs_float holds"),
                  AnsiString::npos)
            << message;
      }
      EXPECT_EQ(rows->GetInt(1), k);
    }
  }
  // Where the server cannot be asked about the column, no FLOAT is read.
  // A source named like rs_float, whose 0.1 reads, is not rs_float.
  for (const char* sql : {"SELECT f FROM (SELECT f, k FROM rs_float) d WHERE k = 1",
                          "SELECT MAX(f) FROM rs_float WHERE k = 1",
                          "SELECT f FROM (SELECT f, k FROM rs_float) AS rs_float WHERE k = 1",
                          "WITH rs_float AS (SELECT f, k FROM kalmir.rs_float) SELECT f FROM rs_float WHERE k = 1"}) {
    SCOPED_TRACE(sql);
    Ref<IZResultSet> rows = connection->CreateStatement()->ExecuteQuery(sql);
    ASSERT_TRUE(rows->Next());
    EXPECT_NE(ErrorOf<EZSQLException>([&] { rows->GetFloat(1); }).find("no table's column"), AnsiString::npos);
  }
  Ref<IZMySQLConnection> streaming = Connect({"useresult=true"});
  Ref<IZResultSet> rows = streaming->CreateStatement()->ExecuteQuery("SELECT f FROM rs_float WHERE k = 1");
  ASSERT_TRUE(rows->Next());
  EXPECT_NE(ErrorOf<EZSQLException>([&] { rows->GetDouble(1); }).find("streamed result"), AnsiString::npos);
  rows->Close();
  ClientLine(u8"DROP TABLE rs_float");
}

// The cache fills its rows from the same texts: the refused row names its
// column, and no "?" ever reaches a post.
TEST(MySQLResultSet, ACodePageCacheRefusesTheRowByName) {
  ClientLine(u8"DROP TABLE IF EXISTS rs_wide; CREATE TABLE rs_wide (id INT PRIMARY KEY, v VARCHAR(20))"
             u8" CHARACTER SET utf8mb4; INSERT INTO rs_wide VALUES (1, 'Plzeň – Ωmega')");
  Ref<IZMySQLConnection> connection = Connect({"codepage=cp1250"});
  Ref<IZStatement> statement = connection->CreateStatement();
  statement->SetResultSetConcurrency(rcUpdatable);
  Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT id, v FROM rs_wide");
  try {
    rows->Next();
    rows->UpdateString(2, rows->GetString(2) + "!");
    rows->UpdateRow();
    ADD_FAILURE() << "the row was read and posted";
  } catch (const EZSQLException& e) {
    EXPECT_EQ(e.Message(), "The value of column v in row 1 holds the character U+03A9, which the "
                           "connection's code page cannot carry");
  }
  const std::string stored = Utf8(u8"Plzeň – Ωmega");
  EXPECT_EQ(ClientLine(u8"SELECT v FROM rs_wide"), stored);
}

// A cached flag (ENUM('Y','N')) refuses a fraction by name through every
// setter that carries one, and the table keeps its member; a whole number is
// a flag, nonzero true.
TEST(MySQLResultSet, ACachedFlagRefusesAFractionByName) {
  ClientLine(u8"DROP TABLE IF EXISTS rs_flag; CREATE TABLE rs_flag (id INT PRIMARY KEY, f ENUM('Y','N') NOT NULL);"
             u8" INSERT INTO rs_flag VALUES (1, 'N')");
  Ref<IZMySQLConnection> connection = Connect();
  Ref<IZStatement> statement = connection->CreateStatement();
  statement->SetResultSetConcurrency(rcUpdatable);
  Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT id, f FROM rs_flag");
  ASSERT_TRUE(rows->Next());
  ASSERT_EQ(rows->GetMetadata()->GetColumnType(2), stBoolean);
  ExpectFlagRefusesFractions(*rows, 2, "f", [&] { return std::string(ClientLine(u8"SELECT f FROM rs_flag")); }, "N");
  rows->UpdateDouble(2, -3.0);
  rows->UpdateRow();
  EXPECT_TRUE(rows->GetBoolean(2));
  EXPECT_EQ(ClientLine(u8"SELECT f FROM rs_flag"), "Y");
  ClientLine(u8"DROP TABLE rs_flag");
}
