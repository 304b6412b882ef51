// The descriptor areas on the embedded engine: the area's layout and column
// types, parameter setters bound into INSERTs (isql-fb shows what was
// stored), and getters reading rows that isql-fb wrote.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "platform/rtl/exceptions.h"
#include "sql/core/sql_exception.h"
#include "tests/sql/drivers/interbase/interbase_test_support.h"

namespace {

using namespace interbase_test;
using InterbaseSqlda = AttachedTest;

// The area is the client's XSQLDA: 24 bytes of header, 160 per variable.
static_assert(sizeof(XSQLVAR) == 160);
// 24 + 3 * 160 = 504, the same size the first test expects once three columns are described.
static_assert(XSQLDA_LENGTH(3) == 504);

// The order of the columns matters: ColumnTypesOfEveryKind addresses them by position, with N4 at
// 3, BT at 14 and BO at 16. A column put in between shifts its expected types and these indexes.
constexpr char kTypesTable[] =
    "CREATE TABLE TY (SM SMALLINT, I INTEGER, BI BIGINT, N4 NUMERIC(4,2), N9 NUMERIC(9,2), N18 NUMERIC(18,4), "
    "N185 NUMERIC(18,5), F FLOAT, DP DOUBLE PRECISION, C CHAR(10), V VARCHAR(20), D DATE, TI TIME, TS TIMESTAMP, "
    "BT BLOB SUB_TYPE 1, BB BLOB SUB_TYPE 0, BO BOOLEAN);\n";

TEST_F(InterbaseSqlda, AnAreaGrowsToTheDescribedColumns) {
  Attach("CREATE TABLE T3 (A INTEGER, B VARCHAR(5), C DOUBLE PRECISION);\n");
  // The area starts as a bare header with room for no variable. PrepareResultSqlData must find the
  // column count itself and enlarge the area to fit.
  Ref<TZResultSQLDA> area = ResultArea();
  EXPECT_EQ(area->GetData()->version, SQLDA_VERSION1);
  EXPECT_EQ(area->GetData()->sqln, 0);
  EXPECT_EQ(XSQLDALength(area->GetData()->sqln), 24);
  // B has an alias that differs from its name, so the getters for the name and for the alias
  // cannot be mixed up unnoticed.
  Prepared select(this, "SELECT A, B AS BEE, C FROM T3");
  PrepareResultSqlData(Plain(), Dialect(), "", select.handle, area.get());
  EXPECT_EQ(area->GetData()->sqln, 3);
  EXPECT_EQ(area->GetFieldCount(), 3);
  EXPECT_EQ(XSQLDALength(area->GetData()->sqln), 504);
  EXPECT_EQ(area->GetFieldSqlName(1), "B");
  EXPECT_EQ(area->GetFieldAliasName(1), "BEE");
  EXPECT_EQ(area->GetFieldRelationName(1), "T3");
  // Fields count from 0 and are found by alias whatever the case. The beginning of an alias, such
  // as BE, is no match.
  EXPECT_EQ(area->GetFieldIndex("bee"), 1);
  EXPECT_THROW(area->GetFieldIndex("BE"), Exception);
  try {
    // The valid indexes are 0 to 2, so 3 is the first one beyond the area.
    area->GetIbSqlType(3);
    ADD_FAILURE() << "read past the area";
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message(), "Out of Range.");
  }
}

TEST_F(InterbaseSqlda, ColumnTypesOfEveryKind) {
  // Just BO gets a value. The other sixteen columns are NULL in the row fetched at the end.
  Attach(std::string(kTypesTable) + "INSERT INTO TY (BO) VALUES (TRUE);\n");
  Prepared select(this, "SELECT * FROM TY");
  Ref<TZResultSQLDA> area = ResultArea();
  PrepareResultSqlData(Plain(), Dialect(), "", select.handle, area.get());
  // NUMERIC(18,x) reads as text: 18 digits are more than a double holds.
  const TZSQLType expected[] = {stShort,  stInteger, stLong,  stDouble, stDouble,      stString,
                                stString, stDouble, stDouble, stString, stString,      stDate,
                                stTime,   stTimestamp, stAsciiStream, stBinaryStream, stBoolean};
  // The loop below indexes expected by field number, so a different count must end the test before
  // it reads past the array.
  ASSERT_EQ(area->GetFieldCount(), static_cast<int>(std::size(expected)));
  for (int i = 0; i < area->GetFieldCount(); ++i)
    EXPECT_EQ(area->GetFieldSqlType(i), expected[i]) << area->GetFieldSqlName(i);
  // The scale comes back as the positive number of decimals, although the area itself holds it as
  // a negative sqlscale.
  EXPECT_EQ(area->GetFieldScale(3), 2);
  EXPECT_TRUE(area->IsBlob(14));
  EXPECT_TRUE(area->IsNullable(0));
  EXPECT_EQ(area->GetIbSqlType(16), SQL_BOOLEAN);
  // A BOOLEAN gets a buffer too, or no row could be fetched.
  Execute(select);
  ASSERT_TRUE(Fetch(select, area.get()));
  EXPECT_TRUE(area->GetBoolean(16));
}

// Each case binds one value into column Col of a new row; isql-fb then shows
// the row's text.
struct SetterCase {
  // The name goes into both the INSERT and the query that reads the row back.
  const char* column;
  std::function<void(IZParamsSQLDA*)> set;
  // The text is compared after trimming, and "null" stands for a stored NULL.
  const char* stored;
};

// Case i is stored in the row whose ID is i. A single query at the end reads the rows back, so the
// list can grow without further changes.
TEST_F(InterbaseSqlda, SettersStoreWhatTheServerShows) {
  Attach(
      "CREATE TABLE P (ID INTEGER, N18 NUMERIC(18,4), N9 NUMERIC(9,2), C CHAR(10), V VARCHAR(20), D DATE, "
      "TS TIMESTAMP, TI TIME, BB BLOB SUB_TYPE 0, BO BOOLEAN, SM SMALLINT, I INTEGER, BI BIGINT);\n");
  const TDateTime moment = EncodeDate(2007, 3, 4) + EncodeTime(5, 6, 7, 890);
  // A day has 864,000,000 ten-thousandths of a second, so this fraction is 23:59:59.9999. A setter
  // that rounded it up would reach midnight of the next day.
  const TDateTime lastTick = 863999999.0 / 864000000;
  const SetterCase cases[] = {
      // Decimals go at the column's own scale (one it would round is refused).
      {"N18", [](IZParamsSQLDA* a) { a->UpdateBigDecimal(0, 12.3457L); }, "12.3457"},
      {"N9", [](IZParamsSQLDA* a) { a->UpdateBigDecimal(0, 19.99L); }, "19.99"},
      {"N9", [](IZParamsSQLDA* a) { a->UpdateBigDecimal(0, -0.29L); }, "-0.29"},
      {"I", [](IZParamsSQLDA* a) { a->UpdateBigDecimal(0, 42.0L); }, "42"},
      // Whole and decimal numbers beyond a double's 53 bits keep every digit.
      {"BI", [](IZParamsSQLDA* a) { a->UpdateBigDecimal(0, 9007199254740993.0L); }, "9007199254740993"},
      {"BI", [](IZParamsSQLDA* a) { a->UpdateBigDecimal(0, 9223372036854775807.0L); }, "9223372036854775807"},
      {"N18", [](IZParamsSQLDA* a) { a->UpdateString(0, "922337203685477.5807"); }, "922337203685477.5807"},
      {"N18", [](IZParamsSQLDA* a) { a->UpdateString(0, "12.3456"); }, "12.3456"},
      {"BI", [](IZParamsSQLDA* a) { a->UpdateString(0, "-9223372036854775808"); }, "-9223372036854775808"},
      {"N9", [](IZParamsSQLDA* a) { a->UpdateBoolean(0, true); }, "1.00"},
      {"N9", [](IZParamsSQLDA* a) { a->UpdateString(0, "12.5"); }, "12.50"},
      {"N9", [](IZParamsSQLDA* a) { a->UpdateDouble(0, -3.25); }, "-3.25"},
      {"C", [](IZParamsSQLDA* a) { a->UpdateInt(0, 7); }, "7"},
      {"C", [](IZParamsSQLDA* a) { a->UpdateString(0, "abc"); }, "abc"},
      {"C", [](IZParamsSQLDA* a) { a->UpdateBoolean(0, true); }, "1"},
      {"V", [](IZParamsSQLDA* a) { a->UpdateString(0, "abc"); }, "abc"},
      {"V", [](IZParamsSQLDA* a) { a->UpdateString(0, ""); }, ""},
      {"V", [](IZParamsSQLDA* a) { a->UpdateBytes(0, {'x', 'y'}); }, "xy"},
      {"D", [](IZParamsSQLDA* a) { a->UpdateString(0, "2007-03-04"); }, "2007-03-04"},
      {"D", [&](IZParamsSQLDA* a) { a->UpdateDate(0, std::trunc(moment)); }, "2007-03-04"},
      {"TS", [&](IZParamsSQLDA* a) { a->UpdateTimestamp(0, moment); }, "2007-03-04 05:06:07.8900"},
      {"TI", [&](IZParamsSQLDA* a) { a->UpdateTime(0, moment); }, "05:06:07.8900"},
      // The last tick of a day stays in its day.
      {"TS", [&](IZParamsSQLDA* a) { a->UpdateTimestamp(0, lastTick + EncodeDate(9999, 12, 31)); },
       "9999-12-31 23:59:59.9999"},
      {"TI", [&](IZParamsSQLDA* a) { a->UpdateTime(0, lastTick); }, "23:59:59.9999"},
      {"BB", [](IZParamsSQLDA* a) { a->UpdateBytes(0, {'q', 'r', 's'}); }, "qrs"},
      {"BB", [](IZParamsSQLDA* a) { a->UpdateString(0, "text"); }, "text"},
      {"BO", [](IZParamsSQLDA* a) { a->UpdateBoolean(0, true); }, "TRUE"},
      {"SM", [](IZParamsSQLDA* a) { a->UpdateLong(0, -12); }, "-12"},
      {"I", [](IZParamsSQLDA* a) { a->UpdateString(0, " 42"); }, "42"},
      {"I", [](IZParamsSQLDA* a) { a->UpdateNull(0, true); }, "null"},
      {"I", [](IZParamsSQLDA* a) { a->UpdateNull(0, true); a->UpdateInt(0, 5); }, "null"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const AnsiString sql = Format("INSERT INTO P (ID, %s) VALUES (%d, ?)", {cases[i].column, static_cast<int>(i)});
    Prepared insert(this, sql);
    // Each case needs a fresh area, since a setter may replace the described type: UpdateInt, for
    // one, turns a CHAR parameter into a SQL_LONG.
    Ref<TZParamsSQLDA> params = ParamsArea();
    DescribeParameters(insert, params.get(), 1);
    // Setters do not lift the null flag themselves. The last case shows it: after UpdateNull(0,
    // true) an UpdateInt of 5 still stores NULL.
    params->UpdateNull(0, false);
    cases[i].set(params.get());
    Execute(insert, params.get());
  }
  // CASE picks the column that each row's case wrote, and the cast gives the branches one common
  // type. TRIM drops the padding of CHAR, so case 0 comes out as "v0=12.3457;".
  std::string query = "SELECT 'v' || ID || '=' || COALESCE(TRIM(CASE ID";
  for (std::size_t i = 0; i < std::size(cases); ++i)
    query += " WHEN " + std::to_string(i) + " THEN CAST(" + cases[i].column + " AS VARCHAR(40))";
  query += " END), 'null') || ';' FROM P;\n";
  // Reading through isql-fb instead of the driver's getters keeps a getter's mistake from hiding
  // the same mistake in a setter.
  const std::string output = Outside(query);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // The prefix up to "=" tells v1 from v11, and the closing ";" keeps an expected "1" from
    // matching "1.00". The rows are searched for, not compared in sequence, because the query has
    // no ORDER BY.
    const std::string row = "v" + std::to_string(i) + "=" + cases[i].stored + ";";
    EXPECT_NE(output.find(row), std::string::npos) << cases[i].column << " " << row << "\n" << output;
  }
}

// The INSERT is never executed here. The test looks straight into the variables to see which type,
// length and bytes each setter leaves for the client.
TEST_F(InterbaseSqlda, SetterShapesInTheArea) {
  Attach("CREATE TABLE P (C CHAR(10), V VARCHAR(20), N9 NUMERIC(9,2));\n");
  Prepared insert(this, "INSERT INTO P VALUES (?, ?, ?)");
  Ref<TZParamsSQLDA> params = ParamsArea();
  DescribeParameters(insert, params.get(), 3);
  for (int i = 0; i < 3; ++i) params->UpdateNull(i, false);
  TZIbXSQLVar* vars = params->GetData()->sqlvar;
  params->UpdateInt(0, 7);
  // The added 1 is the client's mark for a type that may be null. The CHAR(10) parameter now
  // describes a four-byte integer.
  EXPECT_EQ(vars[0].sqltype, SQL_LONG + 1);
  EXPECT_EQ(vars[0].sqllen, 4);
  std::int32_t seven;
  std::memcpy(&seven, vars[0].sqldata, 4);
  EXPECT_EQ(seven, 7);
  params->UpdateString(1, "abc");
  // The length counts a two-byte prefix and the three characters: 2 + 3 = 5.
  EXPECT_EQ(vars[1].sqllen, 5);
  // The prefix is the length 3, low byte first. The literal is split because a, b and c are
  // hexadecimal digits and would otherwise be read as part of the \x00 escape.
  EXPECT_EQ(std::string(vars[1].sqldata, 5), std::string("\x03\x00" "abc", 5));
  params->UpdateBigDecimal(2, 12.35L);
  std::int64_t scaled;
  // Eight bytes are read although NUMERIC(9,2) is stored in four: the setter widens the variable
  // and writes 12.35 as 1235 at scale -2.
  std::memcpy(&scaled, vars[2].sqldata, 8);
  EXPECT_EQ(scaled, 1235);
  EXPECT_EQ(vars[2].sqlscale, -2);
  // A null parameter takes no blob identifier.
  params->UpdateNull(0, true);
  try {
    params->UpdateQuad(0, ISC_QUAD{1, 2});
    ADD_FAILURE() << "a quad went into a null parameter";
  } catch (const EZIBConvertError& e) {
    EXPECT_EQ(e.Message(), "Unsupported data type");
  }
  // A text the 16-bit length cannot describe is refused, not wrapped.
  try {
    // With its two-byte prefix this text would need 32768, one more than a signed 16-bit length
    // holds. Hence the limit of 32765 characters.
    params->UpdateString(1, AnsiString(32766, 'x'));
    ADD_FAILURE() << "a text beyond the 16-bit length was written";
  } catch (const EZIBConvertError& e) {
    EXPECT_EQ(e.Message(), "The value '" + AnsiString(40, 'x') +
                               "...' (32766 bytes) of parameter 2 is longer than the 32765 bytes a text parameter holds");
  }
  // The refused text left the length of "abc" in place.
  EXPECT_EQ(vars[1].sqllen, 5);
}

// A setter that cannot give its value to the described type names the value
// and the parameter, whatever the reason.
TEST_F(InterbaseSqlda, SetterRefusalsNameTheValueAndTheParameter) {
  Attach(kTypesTable);
  // The markers follow this column list, so index 0 is SM and index 5 is N9, whatever the order in
  // the table.
  Prepared insert(this, "INSERT INTO TY (SM, TI, TS, DP, D, N9) VALUES (?, ?, ?, ?, ?, ?)");
  const struct {
    // Counted from 0, while the refusal names the parameter counted from 1.
    int index;
    std::function<void(IZParamsSQLDA*)> set;
    AnsiString refusal;
  } cases[] = {
      {0, [](IZParamsSQLDA* a) { a->UpdateString(0, "5"); },
       "The value '5' of parameter 1 cannot be given as a text to its column's type SQL_SHORT"},
      {1, [](IZParamsSQLDA* a) { a->UpdateString(1, "12:00"); },
       "The value '12:00' of parameter 2 cannot be given as a text to its column's type SQL_TYPE_TIME"},
      {2, [](IZParamsSQLDA* a) { a->UpdateString(2, "2024-02-29 12:00"); },
       "The value '2024-02-29 12:00' of parameter 3 cannot be given as a text to its column's type SQL_TIMESTAMP"},
      {3, [](IZParamsSQLDA* a) { a->UpdateString(3, "0.1"); },
       "The value '0.1' of parameter 4 cannot be given as a text to its column's type SQL_DOUBLE"},
      // The server reads a date's and a scaled number's text, up to the
      // client's 16-bit length.
      {4, [](IZParamsSQLDA* a) { a->UpdateString(4, AnsiString(32768, '1')); },
       "The value '" + AnsiString(40, '1') +
           "...' (32768 bytes) of parameter 5 is longer than the 32767 bytes a text parameter holds"},
      {5, [](IZParamsSQLDA* a) { a->UpdateString(5, AnsiString(32768, '2')); },
       "The value '" + AnsiString(40, '2') +
           "...' (32768 bytes) of parameter 6 is longer than the 32767 bytes a text parameter holds"},
      {4, [](IZParamsSQLDA* a) { a->UpdateDate(4, -700000); }, "The value -700000 of parameter 5 is no day of the calendar"},
      {2, [](IZParamsSQLDA* a) { a->UpdateTimestamp(2, -700000.5); },
       "The value -700000.5 of parameter 3 is no day of the calendar"},
      // 10000-01-01 and a moment of it: the day after the server's last.
      {4, [](IZParamsSQLDA* a) { a->UpdateDate(4, 2958466); },
       "The moment 2958466 (a day number) of parameter 5 lies beyond the year 9999"},
      {2, [](IZParamsSQLDA* a) { a->UpdateTimestamp(2, 2958466.25); },
       "The moment 2958466.25 (a day number) of parameter 3 lies beyond the year 9999"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refusal);
    Ref<TZParamsSQLDA> params = ParamsArea();
    // The statement's six markers are described each time, though a case sets just one. Nothing is
    // executed, so the others need no value.
    DescribeParameters(insert, params.get(), 6);
    params->UpdateNull(c.index, false);
    // An exception of an unrelated type is not caught and fails the test, so the kind of refusal
    // is checked along with its text.
    try {
      c.set(params.get());
      ADD_FAILURE() << "the setter took its value";
    } catch (const EZIBConvertError& e) {
      EXPECT_EQ(e.Message(), c.refusal);
    }
  }
}

TEST_F(InterbaseSqlda, RefusedValuesLeaveTheAreaAndTheTableAlone) {
  Attach("CREATE TABLE P (SM SMALLINT, I INTEGER);\n");
  Prepared insert(this, "INSERT INTO P VALUES (?, ?)");
  Ref<TZParamsSQLDA> params = ParamsArea();
  DescribeParameters(insert, params.get(), 2);
  params->UpdateNull(0, false);
  params->UpdateNull(1, false);
  // The second parameter gets a good value first, so that there is something a refused setter
  // could spoil.
  params->UpdateInt(1, 9);
  const TZIbXSQLDA* area = params->GetData();
  const TZIbXSQLVar before = area->sqlvar[1];
  // The copy of the variable shares its data pointer with the area. The four bytes behind it must
  // be copied separately, or a change to them would go unseen.
  const std::string data(before.sqldata, 4);
  try {
    params->UpdateString(0, "5");
    ADD_FAILURE() << "a text went into a SMALLINT";
  } catch (const EZIBConvertError& e) {
    EXPECT_EQ(e.Message(), "The value '5' of parameter 1 cannot be given as a text to its column's type SQL_SHORT");
  }
  // INTEGER does accept a text, as " 42" shows in the setter cases. This refusal therefore comes
  // from reading the number, with another exception than a refusal of the type.
  EXPECT_THROW(params->UpdateString(1, "9x"), EConvertError);
  // The comparison covers the pointers too, so the buffer may not even be replaced by another with
  // equal content.
  EXPECT_EQ(std::memcmp(&area->sqlvar[1], &before, sizeof before), 0);
  EXPECT_EQ(std::string(area->sqlvar[1].sqldata, 4), data);
  EXPECT_EQ(*area->sqlvar[1].sqlind, 0);
  const std::string output = Outside("SELECT 'rows:' || COUNT(*) FROM P;\n");
  EXPECT_NE(output.find("rows:0"), std::string::npos) << output;
}

// The values sit at the edges of the getters. 4294967301 is 2^32 + 5 and would read as 5 if cut to
// 32 bits, N18 uses the full eighteen digits, and S18 has its only nonzero digit in the eighteenth
// decimal.
constexpr char kGetterRow[] =
    "CREATE TABLE G (N9 NUMERIC(9,2), C CHAR(10), BI BIGINT, NI INTEGER, BO BOOLEAN, TS TIMESTAMP, "
    "N18 NUMERIC(18,4), F FLOAT, V VARCHAR(10), S18 NUMERIC(18,18));\n"
    "INSERT INTO G VALUES (123.45, 'abc', 4294967301, NULL, TRUE, '2007-03-04 05:06:07.890', "
    "-12345678901234.5678, 1.5, '17', -0.000000000000000005);\n";

TEST_F(InterbaseSqlda, GettersConvertTheFetchedRow) {
  Attach(kGetterRow);
  const AnsiString sql = "SELECT * FROM G";
  Prepared select(this, sql);
  Ref<TZResultSQLDA> row = Row(select, sql);
  // NUMERIC(9,2): an INTEGER holding 12345 at scale -2.
  EXPECT_EQ(row->GetIbSqlType(0), SQL_LONG);
  EXPECT_DOUBLE_EQ(row->GetDouble(0), 123.45);
  // A whole-number getter or a flag refuses the fraction by name, never cuts it.
  try {
    // GetLong runs while the failure text is being built. If it throws as expected, no failure is
    // recorded; if it does not, the message shows what it returned.
    ADD_FAILURE() << "read as " << row->GetLong(0);
  } catch (const EZSQLException& e) {
    EXPECT_EQ(e.Message(), "The value '123.45' of column N9 is not a 64-bit integer that a field can hold");
  }
  EXPECT_THROW(row->GetBoolean(0), EZSQLException);
  EXPECT_EQ(row->GetString(0), "123.45");
  EXPECT_EQ(row->GetValue(0).AsFloat(), 123.45);
  // CHAR(10) is padded with blanks, which the getters drop.
  EXPECT_EQ(row->GetString(1), "abc");
  EXPECT_STREQ(row->GetPChar(1), "abc");
  // A BIGINT beyond 32 bits.
  EXPECT_EQ(row->GetLong(2), 4294967301);
  // Refused, where cutting to 32 bits would give 5.
  EXPECT_THROW(row->GetInt(2), EZSQLException);
  EXPECT_EQ(row->GetString(2), "4294967301");
  EXPECT_EQ(row->GetValue(2).Type(), varInt64);
  EXPECT_EQ(row->GetValue(2).AsInteger(), 4294967301);
  // A null INTEGER.
  EXPECT_TRUE(row->IsNull(3));
  EXPECT_EQ(row->GetString(3), "");
  EXPECT_EQ(row->GetLong(3), 0);
  EXPECT_TRUE(VarIsEmpty(row->GetValue(3)));
  EXPECT_THROW(row->GetQuad(3), EZIBConvertError);
  // BOOLEAN.
  EXPECT_EQ(row->GetString(4), "YES");
  EXPECT_TRUE(row->GetBoolean(4));
  EXPECT_EQ(row->GetLong(4), 1);
  EXPECT_TRUE(row->GetValue(4).AsBoolean());
  // The fraction of the second is read too.
  EXPECT_NEAR(row->GetTimestamp(5), EncodeDate(2007, 3, 4) + EncodeTime(5, 6, 7, 890), 1e-9);
  EXPECT_EQ(row->GetDate(5), EncodeDate(2007, 3, 4));
  // The tolerance of 1e-9 day is about 0.00009 seconds, just below the server's tick of 0.0001, so
  // an error of one tick would be noticed.
  EXPECT_NEAR(row->GetTime(5), EncodeTime(5, 6, 7, 890), 1e-9);
  // Eighteen digits keep every one of them as text.
  EXPECT_EQ(row->GetString(6), "-12345678901234.5678");
  EXPECT_THROW(row->GetLong(6), EZSQLException);
  EXPECT_EQ(row->GetString(7), "1.5");
  EXPECT_EQ(row->GetInt(8), 17);
  EXPECT_DOUBLE_EQ(row->GetDouble(8), 17);
  // All eighteen decimals are within reach of the scale table.
  EXPECT_EQ(row->GetString(9), "-0.000000000000000005");
  EXPECT_DOUBLE_EQ(row->GetDouble(9), -5e-18);
  // 10^18 is the largest power of ten that a signed 64-bit integer holds. The next one would
  // overflow, so a scale of -19 is refused.
  EXPECT_EQ(ScaleFactor(-18), 1000000000000000000);
  EXPECT_THROW(ScaleFactor(-19), ERangeError);
  EXPECT_EQ(row->GetBytes(1), (TByteDynArray{'a', 'b', 'c'}));
  // The stored .890 reads as .89: the fraction loses its trailing zeros, unlike the four digits
  // isql-fb shows.
  EXPECT_EQ(row->GetString(5), "2007-03-04 05:06:07.89");
  try {
    // 496 in the message is the plain code of SQL_LONG, without the mark for a nullable column.
    row->GetQuad(0);
    ADD_FAILURE() << "an INTEGER read as a quad";
  } catch (const EZIBConvertError& e) {
    EXPECT_EQ(e.Message(), "Unsupported data type 496");
  }
  try {
    row->GetTimestamp(1);
    ADD_FAILURE() << "a text read as a day number";
  } catch (const EZSQLException& e) {
    EXPECT_EQ(e.Message(), "The value 'abc' of column C is not a moment that a field can hold");
  }
  try {
    // The refusal names the column's type, not its value, because no timestamp can be read as a
    // whole number. GetLong on N9 above failed on the value alone.
    row->GetLong(5);
    ADD_FAILURE() << "a timestamp read as a number";
  } catch (const EZIBConvertError& e) {
    EXPECT_EQ(e.Message(), "Conversion error for field \"TS\" to SQLType \"SQL_TIMESTAMP\"");
  }
}

TEST_F(InterbaseSqlda, ADialectOneNumericIsADoubleWithAScale) {
  // Both sides must use dialect 1: the connection through its property and the isql-fb script
  // through SET SQL DIALECT. In that dialect a NUMERIC of more than nine digits is stored as a
  // double.
  Attach("CREATE TABLE D1 (N NUMERIC(15,2), B BOOLEAN);\nINSERT INTO D1 VALUES (-3.7, FALSE);\n", "dialect=1",
         "SET SQL DIALECT 1;\n");
  const AnsiString sql = "SELECT N, B FROM D1";
  Prepared select(this, sql);
  Ref<TZResultSQLDA> row = Row(select, sql);
  EXPECT_EQ(row->GetIbSqlType(0), SQL_DOUBLE);
  EXPECT_EQ(row->GetFieldScale(0), 2);
  EXPECT_THROW(row->GetBoolean(0), EZSQLException);
  // The fraction is refused here too, although the value comes from a double and not from a scaled
  // integer.
  EXPECT_THROW(row->GetLong(0), EZSQLException);
  // The text has the digits the number needs and is not filled up to the two decimals of the
  // scale.
  EXPECT_EQ(row->GetString(0), "-3.7");
  EXPECT_EQ(row->GetString(1), "NO");
  EXPECT_FALSE(row->GetValue(1).AsBoolean());
}

}  // namespace
