// DB-Library values through FreeTDS against the responder: each column type
// read in the library's layouts or converted by it, nulls, Czech text both
// ways, 1 MiB text and image values, and the cursor's column checks.

#include "tests/sql/drivers/dblib/dblib_test_support.h"

#include "platform/rtl/datetime.h"
#include "sql/core/dbc/blobs.h"
#include "sql/core/dbc/column_text.h"
#include "sql/core/sql_exception.h"
#include "sql/core/sysutils.h"
#include "sql/drivers/dblib/dblib_result_set.h"
#include "tests/sql/drivers/equal_rows.h"
#include "tests/sql/drivers/named_refusals.h"
#include "tests/sql/drivers/narrow_floats.h"

namespace dblib_test {
namespace {

// "Příliš žluťoučký kůň" in the system's Windows-1250 and in UTF-8.
constexpr char kCzech1250[] = "P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2";
constexpr char kCzechUtf8[] = "P\xC5\x99\xC3\xADli\xC5\xA1 \xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88";

class ResultSetTest : public ResponderTest {
protected:
  void SetUp() override {
    ResponderTest::SetUp();
    connection = Open();
    connection->InternalExecuteStatement(
        "create table v (c char(10), i int, b bit, m money, s smallmoney, n tinyint, d decimal(12,3), "
        "l bigint, f float, t datetime)");
    connection->InternalExecuteStatement(
        "insert into v values ('ab', 7, 1, 12.34, -1.5, 200, 1234.567, 5000000000, 0.25, '2024-02-29 13:05:09.5')");
    connection->InternalExecuteStatement("insert into v values (null, null, null, null, null, null, null, null, "
                                         "null, null)");
    statement = connection->CreateStatement();
  }

  // The native cursor over the rows of sql, positioned on its first row.
  Ref<TZDBLibResultSet> Native(const AnsiString& sql) {
    connection->SendBatch(sql);
    connection->GetPlainDriver()->dbresults(connection->GetConnectionHandle());
    auto resultSet = MakeRef<TZDBLibResultSet>(statement, sql);
    EXPECT_TRUE(resultSet->Next());
    return resultSet;
  }

  Ref<IZDBLibConnection> connection;
  Ref<IZStatement> statement;
};

TEST_F(ResultSetTest, ValuesAreReadFromTheLibrarysLayouts) {
  Ref<IZResultSet> rows = statement->ExecuteQuery("select * from v");
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->GetString(1), "ab");
  EXPECT_EQ(rows->GetInt(2), 7);
  EXPECT_TRUE(rows->GetBoolean(3));
  EXPECT_DOUBLE_EQ(rows->GetDouble(4), 12.34);
  EXPECT_DOUBLE_EQ(rows->GetDouble(5), -1.5);
  EXPECT_EQ(rows->GetShort(6), 200);
  EXPECT_DOUBLE_EQ(rows->GetDouble(7), 1234.567);
  EXPECT_EQ(rows->GetLong(8), 5000000000LL);
  EXPECT_DOUBLE_EQ(rows->GetDouble(9), 0.25);
  EXPECT_NEAR(rows->GetTimestamp(10), EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 9, 500), 1e-8);
  EXPECT_EQ(rows->GetDate(10), EncodeDate(2024, 2, 29));
  EXPECT_NEAR(rows->GetTime(10), EncodeTime(13, 5, 9, 500), 1e-8);

  // Money and decimals come as their exact text, every place of their scale.
  EXPECT_EQ(rows->GetString(4), "12.3400");
  EXPECT_EQ(rows->GetString(5), "-1.5000");
  EXPECT_EQ(rows->GetString(7), "1234.567");

  Ref<IZResultSetMetadata> metadata = rows->GetMetadata();
  EXPECT_EQ(metadata->GetColumnType(4), stString);
  EXPECT_TRUE(metadata->IsDecimalText(4));
  EXPECT_TRUE(metadata->IsDecimalText(7));
  EXPECT_TRUE(metadata->IsCurrency(4));
  EXPECT_TRUE(metadata->IsCurrency(5));
  EXPECT_FALSE(metadata->IsCurrency(9));
  EXPECT_FALSE(metadata->IsSigned(6));
  EXPECT_TRUE(metadata->IsSigned(2));
  EXPECT_EQ(metadata->GetColumnType(10), stTimestamp);
}

TEST_F(ResultSetTest, NullsAreNullsInEveryType) {
  Ref<IZResultSet> rows = statement->ExecuteQuery("select * from v where i is null");
  ASSERT_TRUE(rows->Next());
  for (int column = 1; column <= 10; ++column) {
    EXPECT_TRUE(rows->IsNull(column)) << column;
    EXPECT_EQ(rows->GetString(column), "") << column;
    EXPECT_TRUE(rows->WasNull()) << column;
  }
  EXPECT_EQ(rows->GetInt(2), 0);
  EXPECT_EQ(rows->GetTimestamp(10), 0);
  EXPECT_FALSE(rows->Next());
}

// A varying text keeps the blanks it ends in, in a table and as the value
// of an expression (a column's default is read so); the library reports
// both as character columns.
TEST_F(ResultSetTest, VaryingTextsKeepTheirTrailingBlanks) {
  connection->InternalExecuteStatement("create table vb (s varchar(20), x text)");
  connection->InternalExecuteStatement("insert into vb values (' a ', 'b  ')");
  Ref<IZResultSet> rows = statement->ExecuteQuery("select s, x, ' c ', '   ' from vb");
  ASSERT_TRUE(rows->Next());
  for (auto [column, text] : std::vector<std::pair<int, const char*>>{{1, " a "}, {2, "b  "}, {3, " c "}, {4, "   "}})
    EXPECT_EQ(rows->GetString(column), text) << column;
}

TEST_F(ResultSetTest, CzechTextGoesBothWays) {
  connection->InternalExecuteStatement("create table cz (id int, name varchar(40), note text)");
  Ref<IZPreparedStatement> insert = connection->PrepareStatement("insert into cz values (?, ?, ?)");
  insert->SetInt(1, 1);
  insert->SetString(2, kCzech1250);
  insert->SetString(3, kCzech1250);
  EXPECT_EQ(insert->ExecuteUpdatePrepared(), 1);
  // The server holds the text as the characters they are.
  EXPECT_EQ(Sqlite("select name || '|' || note from cz"), std::string(kCzechUtf8) + "|" + kCzechUtf8);
  Ref<IZResultSet> rows = statement->ExecuteQuery("select name, note, upper(name) from cz");
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->GetString(1), kCzech1250);
  EXPECT_EQ(rows->GetString(2), kCzech1250);
  // A national literal after a blank, as a caller writes one.
  connection->InternalExecuteStatement(AnsiString("insert into cz values (2, N'") + kCzech1250 + "', N'x')");
  EXPECT_EQ(Sqlite("select name || '|' || note from cz where id = 2"), std::string(kCzechUtf8) + "|x");
}

TEST_F(ResultSetTest, MebibyteTextAndImageComeBackWhole) {
  connection->InternalExecuteStatement("create table big (id int, txt text, img image)");
  AnsiString text, image;
  for (int i = 0; text.size() < (1 << 20); ++i) text += "line " + std::to_string(i) + " " + kCzech1250 + "\r\n";
  text.resize(1 << 20);
  for (int i = 0; i < (1 << 20); ++i) image += static_cast<char>((i * 7 + i / 256) & 0xFF);
  Ref<IZPreparedStatement> insert = connection->PrepareStatement("insert into big values (1, ?, ?)");
  insert->SetString(1, text);
  insert->SetBytes(2, TByteDynArray(image.begin(), image.end()));
  EXPECT_EQ(insert->ExecuteUpdatePrepared(), 1);
  EXPECT_EQ(Sqlite("select length(img), length(txt) > 1000000 from big"), "1048576|1");

  Ref<IZResultSet> rows = statement->ExecuteQuery("select txt, img from big");
  ASSERT_TRUE(rows->Next());
  EXPECT_TRUE(rows->GetString(1) == text);
  const TByteDynArray bytes = rows->GetBytes(2);
  EXPECT_TRUE(AnsiString(bytes.begin(), bytes.end()) == image);
  Ref<IZBlob> blob = rows->GetBlob(2);
  EXPECT_EQ(blob->GetLength(), 1 << 20);
  EXPECT_EQ(rows->GetMetadata()->GetColumnType(2), stBinaryStream);
  // A caller of the driver's own cursor may ask for the image as bytes.
  const TByteDynArray nativeBytes = Native("select img from big")->GetBytes(1);
  EXPECT_TRUE(AnsiString(nativeBytes.begin(), nativeBytes.end()) == image);
}

TEST_F(ResultSetTest, OtherTypesAreConvertedByTheLibrary) {
  Ref<TZDBLibResultSet> rows = Native("select c, i, b, d, t from v");
  EXPECT_EQ(rows->GetString(2), "7");
  EXPECT_EQ(rows->GetInt(3), 1);
  EXPECT_EQ(rows->GetString(1), "ab");
  EXPECT_EQ(rows->GetInt(2), 7);
  EXPECT_EQ(rows->GetString(4), "1234.567");
  EXPECT_DOUBLE_EQ(rows->GetDouble(4), 1234.567);
  rows->Close();
}

// The whole-number getters, GetBoolean, GetDouble and GetTimestamp give a
// value exactly or refuse it by value, on the native cursor as in the cached
// rows: never a fraction cut (2.5 as 2), a flag of 2.5, a tinyint of 200 as
// -56, a decimal of 38 digits rounded or a text that is no number or moment
// read as one.
TEST_F(ResultSetTest, GettersGiveAValueExactlyOrRefuseItOnBothResultKinds) {
  connection->InternalExecuteStatement(
      "create table g (f float, d decimal(12,3), m money, n tinyint, w decimal(18,0), h float, c varchar(10), "
      "x decimal(38,0), t varchar(5), o varchar(10), u varchar(10), k varchar(30), z varchar(10), e varchar(20))");
  connection->InternalExecuteStatement("insert into g values (2.5, 2.5, 12.3456, 200, 5000000000, 3, '12abc', "
                                       "12345678901234567890123456789012345678, '2', '1e400', '1e-400', "
                                       "'2024-02-29 13:05:09.5', '0.1', '1234567890123456789')");
  connection->InternalExecuteStatement("insert into g (c) values (null)");
  using Get = std::string (*)(IZResultSet&, int);
  const Get getInt = [](IZResultSet& r, int c) { return std::to_string(r.GetInt(c)); };
  const Get getLong = [](IZResultSet& r, int c) { return std::to_string(r.GetLong(c)); };
  const Get getShort = [](IZResultSet& r, int c) { return std::to_string(r.GetShort(c)); };
  const Get getByte = [](IZResultSet& r, int c) { return std::to_string(r.GetByte(c)); };
  const Get getBoolean = [](IZResultSet& r, int c) { return std::string(r.GetBoolean(c) ? "true" : "false"); };
  const Get getDouble = [](IZResultSet& r, int c) { return std::string(FloatToSqlStr(r.GetDouble(c))); };
  const Get getExtended = [](IZResultSet& r, int c) { return std::string(ExtendedToSqlStr(r.GetBigDecimal(c))); };
  const Get getMoment = [](IZResultSet& r, int c) {
    return std::string(ColumnMomentText(r.GetTimestamp(c), stTimestamp));
  };
  const struct {
    const char* column;
    Get get;
    const char* value;    // what the getter gives, or null when it refuses
    const char* refused;  // the value's text and what the getter wanted
  } cases[] = {
      {"f", getInt, nullptr, "'2.5' of column f is not a 32-bit integer"},
      {"d", getInt, nullptr, "'2.500' of column d is not a 32-bit integer"},
      {"m", getInt, nullptr, "'12.3456' of column m is not a 32-bit integer"},
      {"c", getInt, nullptr, "'12abc' of column c is not a 32-bit integer"},
      {"f", getBoolean, nullptr, "'2.5' of column f is not a Boolean"},
      {"d", getBoolean, nullptr, "'2.500' of column d is not a Boolean"},
      {"t", getBoolean, nullptr, "'2' of column t is not a Boolean"},
      {"n", getByte, nullptr, "'200' of column n is not an 8-bit integer"},
      {"w", getInt, nullptr, "'5000000000' of column w is not a 32-bit integer"},
      {"x", getDouble, nullptr, "'12345678901234567890123456789012345678' of column x is not a double"},
      {"n", getShort, "200", nullptr},
      {"w", getLong, "5000000000", nullptr},
      {"h", getInt, "3", nullptr},
      {"h", getBoolean, "true", nullptr},
      {"d", getDouble, "2.5", nullptr},
      {"m", getDouble, "12.3456", nullptr},
      {"c", getDouble, nullptr, "'12abc' of column c is not a number"},
      {"o", getDouble, nullptr, "'1e400' of column o is not a number"},
      {"u", getDouble, nullptr, "'1e-400' of column u is not a number"},
      {"c", getExtended, nullptr, "'12abc' of column c is not a number"},
      {"c", getMoment, nullptr, "'12abc' of column c is not a moment"},
      {"o", getMoment, nullptr, "'1e400' of column o is not a moment"},
      {"z", getDouble, "0.1", nullptr},
      {"e", getExtended, "1234567890123456789", nullptr},
      {"k", getMoment, "2024-02-29 13:05:09.5", nullptr},
  };
  for (const auto& c : cases) {
    const AnsiString sql = std::string("select ") + c.column + " from g";
    Ref<IZResultSet> cached = statement->ExecuteQuery(sql);
    ASSERT_TRUE(cached->Next());
    Ref<TZDBLibResultSet> native = Native(sql);
    for (IZResultSet* rows : {cached.get(), static_cast<IZResultSet*>(native.get())}) {
      SCOPED_TRACE(std::string(c.value ? c.value : c.refused) + (rows == cached.get() ? " cached" : " native"));
      try {
        EXPECT_EQ(c.get(*rows, 1), c.value ? c.value : "a refusal");
      } catch (const EZSQLException& error) {
        EXPECT_EQ(c.value, nullptr) << error.Message();
        // The cached rows say it in their own words, naming the value too.
        const std::string refused = c.refused;
        const std::string value = refused.substr(1, refused.find('\'', 1) - 1);
        EXPECT_NE(error.Message().find(value), AnsiString::npos) << error.Message();
        if (rows == native.get()) {
          EXPECT_EQ(error.Message(), "The value " + refused + " that a field can hold");
        }
      }
    }
    native->Close();
  }
  // NULL in a text column is no refusal but nothing, by every getter.
  Ref<TZDBLibResultSet> native = Native("select c from g where c is null");
  EXPECT_EQ(native->GetDouble(1), 0);
  EXPECT_EQ(native->GetBigDecimal(1), 0);
  EXPECT_EQ(native->GetTimestamp(1), 0);
  EXPECT_TRUE(native->WasNull());
  native->Close();
}

// A decimal or money value reads by GetBigDecimal from its exact text, in
// the cached rows and on the native cursor: one a long double keeps comes
// back exactly; one of more digits is refused by name, never read as its
// neighbour through a double.
TEST_F(ResultSetTest, BigDecimalsAreExactOrRefusedByName) {
  struct Case {
    const char* type;
    const char* value;
    bool held;
  };
  const Case cases[] = {
      {"decimal(38,0)", "12345678901234567890123456789012345678", false},
      {"decimal(38,4)", "1234567890123456789012345678.1234", false},
      {"decimal(38,0)", "-9223372036854775808", true},
      {"decimal(38,4)", "12345678901234.5678", true},
      {"decimal(9,2)", "0.10", true},
      {"money", "-922337203685477.5808", true},
      {"money", "922337203685477.5807", true},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(c.type) + " " + c.value);
    const std::string table = "bd" + std::to_string(i);
    connection->InternalExecuteStatement("create table " + table + " (w " + c.type + ")");
    connection->InternalExecuteStatement("insert into " + table + " values (" + c.value + ")");
    Ref<IZResultSet> cached = statement->ExecuteQuery("select w from " + table);
    ASSERT_TRUE(cached->Next());
    Ref<TZDBLibResultSet> native = Native("select w from " + table);
    for (IZResultSet* rows : {cached.get(), static_cast<IZResultSet*>(native.get())}) {
      try {
        const long double read = rows->GetBigDecimal(1);
        EXPECT_TRUE(c.held) << "read as " << static_cast<double>(read);
        EXPECT_EQ(read, std::strtold(c.value, nullptr));
      } catch (const EZSQLException& error) {
        EXPECT_FALSE(c.held) << error.Message();
        EXPECT_EQ(error.Message(), "The value '" + std::string(c.value) +
                                       "' of column w is not an extended number that a field can hold");
      }
    }
    native->Close();
  }
}

// GetFloat refuses by name a double beyond a float or too small for one, and
// a moment's text keeps its fraction of a second, in the cached rows and on
// the native cursor.
TEST_F(ResultSetTest, FloatsAndTheTextOfAMomentAreExactOrRefusedByName) {
  connection->InternalExecuteStatement("create table fl (id int, f float, t datetime)");
  connection->InternalExecuteStatement("insert into fl values (1, 1e300, '2024-02-29 13:05:09.5')");
  connection->InternalExecuteStatement("insert into fl values (2, -1e-300, '1900-01-01 00:00:00.003')");
  const char* const moments[] = {"2024-02-29 13:05:09.5", "1900-01-01 00:00:00.003333"};
  for (int id : {1, 2}) {
    const AnsiString sql = "select f, t from fl where id = " + std::to_string(id);
    Ref<IZResultSet> cached = statement->ExecuteQuery(sql);
    ASSERT_TRUE(cached->Next());
    Ref<TZDBLibResultSet> native = Native(sql);
    for (IZResultSet* rows : {cached.get(), static_cast<IZResultSet*>(native.get())}) {
      SCOPED_TRACE(std::to_string(id) + (rows == cached.get() ? " cached" : " native"));
      try {
        ADD_FAILURE() << "read as " << rows->GetFloat(1);
      } catch (const EZSQLException& error) {
        EXPECT_EQ(error.Message(), std::string("The value '") + (id == 1 ? "1E300" : "-1E-300") +
                                       "' of column f is not a float that a field can hold");
      }
      EXPECT_EQ(rows->GetString(2), moments[id - 1]);
    }
    native->Close();
  }
}

// A bigint, an int or a float that a double or a float does not hold is
// refused by name on both result kinds, never read as a neighbour.
TEST_F(ResultSetTest, ANumberADoubleOrFloatDoesNotHoldIsRefusedByName) {
  connection->InternalExecuteStatement("create table nf (id int, b bigint, i int, f float)");
  connection->InternalExecuteStatement("insert into nf values (1, 9007199254740993, 16777217, 123456789.125)");
  connection->InternalExecuteStatement("insert into nf values (2, 16777216, 16777216, 0.1)");
  auto q = [](const char* column, int id) { return std::string("select ") + column + " from nf where id = " + std::to_string(id); };
  const narrow_floats::Open native = [&](const std::string& sql) -> Ref<IZResultSet> {
    connection->SendBatch(sql);
    connection->GetPlainDriver()->dbresults(connection->GetConnectionHandle());
    return MakeRef<TZDBLibResultSet>(statement, sql);
  };
  for (const auto& c : narrow_floats::TableCases(q, "f"))
    narrow_floats::ExpectNarrowFloats(connection.get(), c.Cases, c.Column, native);
}

TEST_F(ResultSetTest, ColumnsOutOfRangeAreRefused) {
  Ref<TZDBLibResultSet> rows = Native("select c, i from v");
  for (int column : {0, 3}) {
    try {
      rows->GetString(column);
      ADD_FAILURE() << column;
    } catch (const EZSQLException& error) {
      EXPECT_EQ(error.Message(), Format("Column with index %d is not accessable", {column}));
    }
  }
  EXPECT_THROW(rows->MoveAbsolute(1), EZSQLException);
  rows->Close();
}

TEST_F(ResultSetTest, CommandWithoutRowsHasNoResultSet) {
  connection->SendBatch("insert into v (i) values (1)");
  connection->GetPlainDriver()->dbresults(connection->GetConnectionHandle());
  try {
    MakeRef<TZDBLibResultSet>(statement, "insert");
    ADD_FAILURE() << "no exception";
  } catch (const EZSQLException& error) {
    EXPECT_EQ(error.Message(), "Cannot retrieve Resultset data");
  }
}

TEST_F(ResponderTest, NotANumberAndTheInfinitiesAreRefusedByName) {
  Ref<IZDBLibConnection> connection = Open();
  connection->InternalExecuteStatement("create table numbers (f float)");
  named_refusals::ExpectNonFiniteNumbersRefused(connection.get(), "numbers", "f");
  EXPECT_EQ(Sqlite("select count(*) from numbers"), "0");
}

// The session speaks Windows-1250; the responder stores UTF-8.
TEST_F(ResponderTest, WideTextOutsideTheCodePageIsRefusedByName) {
  Ref<IZDBLibConnection> connection = Open();
  connection->InternalExecuteStatement("create table notes (note nvarchar(40))");
  named_refusals::ExpectCzechWrittenCyrillicRefused(connection.get(), "notes", "note");
  EXPECT_EQ(Sqlite("select group_concat(note) from notes"), WideToUtf8(named_refusals::kCzech));
}

// A database with a single-byte collation sends varchar and text in its code
// page, which the library turns into the session's Windows-1250: Czech text
// from a Czech database comes whole; from a Latin-1 one, a character that
// Windows-1250 lacks is refused by name, never read as "?".
TEST_F(ResponderTest, SingleByteTextIsExactOrRefusedByName) {
  for (const char* flavour : {"mssql", "sybase"}) {
    SCOPED_TRACE(flavour);
    Ref<IZDBLibConnection> connection = Open(flavour);
    const std::string table = std::string("single_") + flavour;
    connection->InternalExecuteStatement("create table " + table + " (id int, v varchar(30), t text)");
    Sqlite("insert into " + table + " values (1, '" + kCzechUtf8 + "', '" + kCzechUtf8 +
           "'), (2, '\xC5\xBD\xC3\xA1" "ba', '\xC5\xBD\xC3\xA1" "ba'), (3, '\xC3\x80', '\xC3\x80')");
    Ref<IZStatement> statement = connection->CreateStatement();
    connection->InternalExecuteStatement("alter database current collate Czech_CI_AS");
    Ref<IZResultSet> rows = statement->ExecuteQuery("select v, t from " + table + " where id = 1");
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(rows->GetString(1), kCzech1250);
    EXPECT_EQ(rows->GetString(2), kCzech1250);
    rows->Close();

    connection->InternalExecuteStatement("alter database current collate Latin1_General_CI_AS");
    rows = statement->ExecuteQuery("select v, t from " + table + " where id = 2");
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(rows->GetString(1), "\x8E\xE1" "ba");
    EXPECT_EQ(rows->GetString(2), "\x8E\xE1" "ba");
    rows->Close();
    for (const char* column : {"v", "t"}) {
      SCOPED_TRACE(column);
      try {
        Ref<IZResultSet> outside =
            statement->ExecuteQuery("select " + std::string(column) + " from " + table + " where id = 3");
        while (outside->Next()) ADD_FAILURE() << "reads " << outside->GetString(1);
        ADD_FAILURE() << "nothing raised";
      } catch (const Exception& e) {
        // The library's own words: the character has no place in the session's code page.
        EXPECT_NE(e.Message().find("could not be converted"), std::string::npos) << e.Message();
      }
    }
  }
}

// The responder's own store is the judge of what the posts left.
TEST_F(ResponderTest, APostThatWouldReachTwoEqualRowsChangesNothing) {
  for (const char* flavour : {"mssql", "sybase"}) {
    SCOPED_TRACE(flavour);
    Ref<IZDBLibConnection> connection = Open(flavour);
    const std::string table = "twins_" + std::string(flavour);
    connection->InternalExecuteStatement("create table " + table + " (a int, b varchar(20))");
    equal_rows::ExpectEqualRowsLeftAlone(connection.get(), table, [&](const std::string& sql) { return Sqlite(sql); });
  }
}

}  // namespace
}  // namespace dblib_test
