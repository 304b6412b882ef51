// Typed access through the row accessor: one table over (stored type x
// operation) with the value read back or the error raised, and the few
// behaviours a table cannot show (raw slot bytes, pointer lifetime, variants).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/text.h"
#include "sql/core/dbc/cached_result_set.h"
#include "sql/core/dbc/row_accessor.h"
#include "sql/core/sql_exception.h"
#include "tests/sql/core/row_test_columns.h"

namespace {

using Action = std::function<void(TZRowAccessor&)>;
using Reader = std::function<std::string(TZRowAccessor&)>;

// Ten significant digits are enough to show a float's rounding, so 0.1 read as a float prints as
// 0.1000000015, yet they hide the last-bit noise of doubles and day numbers. The long double
// parameter lets floats, doubles, extended values and dates share this one formatter. Whole values
// print without a point, so day 36526 reads "36526", while -1e300 reads "-1e+300".
std::string Real(long double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10Lg", value);
  return text;
}

// Getters give their value as text; a null column reads "null".
template <class Getter, class Show>
Reader Get(Getter getter, Show show) {
  // The getter and the formatter are captured by value because the returned reader outlives this
  // call: it is kept in a namespace constant and copied into the table rows.
  return [getter, show](TZRowAccessor& a) -> std::string {
    // Has no starting value, so the getter must write it on each call, for null and non-null
    // columns alike.
    bool isNull;
    // Columns are counted from 1, and each table case has just one. The value takes whatever type
    // the getter returns and is converted to the formatter's parameter type only when it is shown.
    auto value = (a.*getter)(1, isNull);
    return isNull ? "null" : show(value);
  };
}
// Widening to 64 bits first makes a byte print as a number such as "-128" instead of as a
// character, and lets the byte, short, int and long getters share one formatter.
std::string ShowInt(std::int64_t v) { return std::to_string(v); }
std::string ShowBool(bool v) { return v ? "true" : "false"; }
std::string ShowText(const AnsiString& v) { return v; }
// Wide text is narrowed before it is compared, so the expected strings in the table are written in
// single-byte characters, such as \x9A for U+0161.
std::string ShowWide(const WideString& v) { return WideToAnsi(v); }
// The size in front tells an empty array, "0:", from a null column, "null", and shows a wrong
// length even where the characters look alike: four bytes read as "4:abcd".
std::string ShowBytes(const TByteDynArray& v) { return std::to_string(v.size()) + ":" + std::string(v.begin(), v.end()); }

// These readers must stay above kCases. Namespace objects of one source file are initialised from
// top to bottom, and the table copies the readers while it is being built, so a reader defined
// below it would be copied while still empty.
const Reader kBoolean = Get(&TZRowAccessor::GetBoolean, ShowBool);
const Reader kByte = Get(&TZRowAccessor::GetByte, ShowInt);
const Reader kShort = Get(&TZRowAccessor::GetShort, ShowInt);
const Reader kInt = Get(&TZRowAccessor::GetInt, ShowInt);
const Reader kLong = Get(&TZRowAccessor::GetLong, ShowInt);
const Reader kFloat = Get(&TZRowAccessor::GetFloat, Real);
const Reader kDouble = Get(&TZRowAccessor::GetDouble, Real);
// Goes through Real and so shows ten digits at most. The case with the 20 digits of 2^64 - 1
// therefore reads its decimal column as text, where each digit can be compared.
const Reader kBigDecimal = Get(&TZRowAccessor::GetBigDecimal, Real);
const Reader kString = Get(&TZRowAccessor::GetString, ShowText);
const Reader kUnicode = Get(&TZRowAccessor::GetUnicodeString, ShowWide);
const Reader kBytes = Get(&TZRowAccessor::GetBytes, ShowBytes);
const Reader kDate = Get(&TZRowAccessor::GetDate, Real);
const Reader kTime = Get(&TZRowAccessor::GetTime, Real);
const Reader kTimestamp = Get(&TZRowAccessor::GetTimestamp, Real);

// Each of these factories returns a write for column 1 that owns a copy of its value, so a table
// row can be run long after its initialiser is gone. Rows whose text holds zero bytes pass an
// AnsiString with an explicit length, since a plain literal gives no sign of where such a text
// ends.
Action Text(AnsiString v) { return [v](TZRowAccessor& a) { a.SetString(1, v); }; }
Action Wide(WideString v) { return [v](TZRowAccessor& a) { a.SetUnicodeString(1, v); }; }
// Calls SetInt whatever the column's type is, so the conversion under test is the accessor's own:
// 5 goes into a flag as true, -42 into a wide text column as text, and -129 into a byte column is
// refused.
Action Int(int v) { return [v](TZRowAccessor& a) { a.SetInt(1, v); }; }
// The least 64-bit value has to be passed as -9223372036854775807LL - 1, because
// 9223372036854775808 does not fit a long long literal even with a minus sign in front.
Action Long(std::int64_t v) { return [v](TZRowAccessor& a) { a.SetLong(1, v); }; }
Action Double(double v) { return [v](TZRowAccessor& a) { a.SetDouble(1, v); }; }
Action Bool(bool v) { return [v](TZRowAccessor& a) { a.SetBoolean(1, v); }; }
// Differs from Stamp in more than the setter's name. A time column takes the 0.75 out of
// Stamp(36526.75) but refuses any Date, and a timestamp column keeps only the whole days of
// Date(36526.5), which is 36526.
Action Date(double v) { return [v](TZRowAccessor& a) { a.SetDate(1, v); }; }
// The value is a day number whose fraction is the time of day, so 0.5 / 86400 adds half a second.
// Below day 0 the fraction still counts forward from midnight: -1.25 is 06:00 on day -1, and its
// time reads as 0.25. In a time column a negative value is a span instead, and -0.25 shows as
// -06:00:00.
Action Stamp(double v) { return [v](TZRowAccessor& a) { a.SetTimestamp(1, v); }; }
// Leaves the column as AllocBuffer and SetRowBuffer made it, which is how the table shows that a
// column not yet written reads as null.
Action Nothing() { return [](TZRowAccessor&) {}; }

// One row is one column, one write and one read. Both steps run under the same try block, so an
// expected error message may come from either of them; when the write is refused, the reader is
// not called.
struct ConversionCase {
  const char* name;
  TZSQLType type;
  // The greatest length for text and bytes columns: with 5, "abcde" fits and the 8 characters of
  // "abcdefgh" are refused. Types of a fixed size, and the streams, pass 0.
  int precision;
  Action write;
  Reader read;
  std::string expected;  // the value read, or the error message
};

// The columns here carry no name, which is why the messages read "of column  is" with two spaces,
// or "column 1 ()". The wording also tells where a range check struck: "Column : the number 128 is
// beyond the range" comes from writing into a narrow column, as with text 128 into a byte column,
// while text 300 is stored whole and refused only when GetByte reads it.
const ConversionCase kCases[] = {
    // Integers read and written across widths.
    {"text above int32 is refused as int", stString, 20, Text("2147483648"), kInt,
     "The value '2147483648' of column  is not a 32-bit integer that a field can hold"},
    {"text above int32 is refused as short by its own width", stString, 20, Text("-2147483649"), kShort,
     "The value '-2147483649' of column  is not a 16-bit integer that a field can hold"},
    {"text above int32 reads as long", stString, 20, Text("2147483648"), kLong, "2147483648"},
    {"text -128 reads as byte", stString, 20, Text("-128"), kByte, "-128"},
    {"text 300 does not fit a byte", stString, 20, Text("300"), kByte,
     "The value '300' of column  is not an 8-bit integer that a field can hold"},
    {"text that is no number is refused", stString, 20, Text("12abc"), kInt,
     "The value '12abc' of column  is not a whole number that a field can hold"},
    {"an exact number with decimals is no whole number", stString, 20, Text("12.5"), kInt,
     "The value '12.5' of column  is not a whole number that a field can hold"},
    {"short 200 does not fit a byte", stShort, 0, Int(200), kByte,
     "The value '200' of column  is not an 8-bit integer that a field can hold"},
    {"long text into long column", stLong, 0, Text("2147483648"), kString, "2147483648"},
    {"negative long as text", stLong, 0, Long(-9223372036854775807LL - 1), kString, "-9223372036854775808"},
    {"int column refuses a long beyond it", stInteger, 0, Long(2147483648LL), kInt,
     "Column : the number 2147483648 is beyond the range of a 32-bit integer"},
    {"byte column refuses text 128", stByte, 0, Text("128"), kByte,
     "Column : the number 128 is beyond the range of an 8-bit integer"},
    {"short column takes text -32768", stShort, 0, Text("-32768"), kShort, "-32768"},
    // Each narrow getter at its edges: the least and greatest read, one beyond either side is refused.
    {"long -129 is below a byte", stLong, 0, Long(-129), kByte,
     "The value '-129' of column  is not an 8-bit integer that a field can hold"},
    {"long -128 reads as byte", stLong, 0, Long(-128), kByte, "-128"},
    {"long 127 reads as byte", stLong, 0, Long(127), kByte, "127"},
    {"long 128 is above a byte", stLong, 0, Long(128), kByte,
     "The value '128' of column  is not an 8-bit integer that a field can hold"},
    {"long -32769 is below a short", stLong, 0, Long(-32769), kShort,
     "The value '-32769' of column  is not a 16-bit integer that a field can hold"},
    {"long -32768 reads as short", stLong, 0, Long(-32768), kShort, "-32768"},
    {"long 32767 reads as short", stLong, 0, Long(32767), kShort, "32767"},
    {"long 32768 is above a short", stLong, 0, Long(32768), kShort,
     "The value '32768' of column  is not a 16-bit integer that a field can hold"},
    {"long -2147483649 is below an int", stLong, 0, Long(-2147483649LL), kInt,
     "The value '-2147483649' of column  is not a 32-bit integer that a field can hold"},
    {"long -2147483648 reads as int", stLong, 0, Long(-2147483648LL), kInt, "-2147483648"},
    {"long 2147483647 reads as int", stLong, 0, Long(2147483647), kInt, "2147483647"},
    {"long 2147483648 is above an int", stLong, 0, Long(2147483648LL), kInt,
     "The value '2147483648' of column  is not a 32-bit integer that a field can hold"},
    {"text -129 is below a byte", stString, 20, Text("-129"), kByte,
     "The value '-129' of column  is not an 8-bit integer that a field can hold"},
    {"text -32769 is below a short", stString, 20, Text("-32769"), kShort,
     "The value '-32769' of column  is not a 16-bit integer that a field can hold"},
    {"byte column refuses -129 on its way in", stByte, 0, Int(-129), kByte,
     "Column : the number -129 is beyond the range of an 8-bit integer"},
    {"short column refuses -32769 on its way in", stShort, 0, Int(-32769), kShort,
     "Column : the number -32769 is beyond the range of a 16-bit integer"},
    {"int column refuses unparsable text", stInteger, 0, Text("x"), kInt, "The text 'x' is not a whole number"},
    {"bytes cannot be read as integer", stBytes, 4, Text("ab"), kInt,
     "Convertion is not possible for column 1 from Bytes to Integer"},
    // Floats.
    {"a double with a fraction is no whole number", stDouble, 0, Double(-1.9), kInt,
     "The value '-1.9' of column  is not a whole number that a field can hold"},
    {"a fraction however small is no whole number", stBigDecimal, 0, Text("12.000001"), kLong,
     "The value '12.000001' of column  is not a whole number that a field can hold"},
    {"a whole double reads as int", stDouble, 0, Double(-2), kInt, "-2"},
    {"double beyond int32", stDouble, 0, Double(3e9), kInt,
     "The value '3000000000' of column  is not a 32-bit integer that a field can hold"},
    {"double beyond int64", stDouble, 0, Double(1e300), kLong,
     "The value '1E300' of column  is not a whole number that a field can hold"},
    {"double too large for float", stDouble, 0, Double(1e300), kFloat,
     "The value '1E300' of column  is not a float that a field can hold"},
    {"float column refuses a huge double", stFloat, 0, Double(1e300), kFloat, "Floating point overflow"},
    {"double too small for float", stDouble, 0, Double(-1e-50), kFloat,
     "The value '-1E-50' of column  is not a float that a field can hold"},
    {"double rounds to float", stDouble, 0, Double(0.1), kFloat, "0.1000000015"},
    {"double as SQL text", stDouble, 0, Double(2.5), kString, "2.5"},
    {"double read as itself", stDouble, 0, Double(-1e300), kDouble, "-1e+300"},
    {"SQL text as double", stString, 20, Text("-2.5e3"), kDouble, "-2500"},
    {"unreadable text as double is refused", stString, 20, Text("abc"), kBigDecimal,
     "The value 'abc' of column  is not a number that a field can hold"},
    {"int column refuses a double with a fraction", stInteger, 0, Double(7.99), kInt,
     "The value '7.99' of column  is not a whole number that a field can hold"},
    {"long column refuses the least fraction", stLong, 0, Double(-0.000001), kLong,
     "The value '-1E-6' of column  is not a whole number that a field can hold"},
    {"int column takes a whole double", stInteger, 0, Double(-7), kInt, "-7"},
    {"int column refuses a double beyond it", stInteger, 0, Double(1e10), kInt,
     "Column : the number 10000000000 is beyond the range of a 32-bit integer"},
    {"extended keeps its precision", stBigDecimal, 0, Text("0.1"), kBigDecimal, "0.1"},
    {"a text's whole number of 30 digits is refused, not rounded", stString, 40,
     Text("123456789012345678901234567890"), kBigDecimal,
     "The value '123456789012345678901234567890' of column  is not an extended number that a field can hold"},
    {"decimal column shows all 20 digits of 2^64 - 1", stBigDecimal, 0, Text("18446744073709551615"), kString,
     "18446744073709551615"},
    {"double column refuses text that is no number", stDouble, 0, Text("12abc"), kDouble,
     "The text '12abc' is not a number"},
    {"decimal column refuses text that is no number", stBigDecimal, 0, Text("x"), kBigDecimal,
     "The text 'x' is not a number"},
    // Flags.
    {"true as text", stBoolean, 0, Bool(true), kString, "True"},
    {"false as number", stBoolean, 0, Bool(false), kDouble, "0"},
    {"true as integer", stBoolean, 0, Bool(true), kLong, "1"},
    {"non-zero integer into a flag", stBoolean, 0, Int(5), kBoolean, "true"},
    {"a whole double into a flag is true when nonzero", stBoolean, 0, Double(-2), kBoolean, "true"},
    {"a zero double into a flag is false", stBoolean, 0, Double(-0.0), kBoolean, "false"},
    {"flag column refuses a double's fraction", stBoolean, 0, Double(0.5), kBoolean,
     "The value '0.5' of column  is not a Boolean that a field can hold"},
    {"flag column refuses the least fraction above 1", stBoolean, 0, Double(1.000001), kBoolean,
     "The value '1.000001' of column  is not a Boolean that a field can hold"},
    {"flag column refuses a double that is no number", stBoolean, 0, Double(std::nan("")), kBoolean,
     "The value 'NAN' of column  is not a Boolean that a field can hold"},
    {"text yes is true", stString, 10, Text("yEs"), kBoolean, "true"},
    {"text 1 is true", stString, 10, Text("1"), kBoolean, "true"},
    {"text 2 is no flag", stString, 10, Text("2"), kBoolean,
     "The value '2' of column  is not a Boolean that a field can hold"},
    {"text -1 is no flag", stString, 10, Text("-1"), kBoolean,
     "The value '-1' of column  is not a Boolean that a field can hold"},
    {"text 0.5 is no flag", stString, 10, Text("0.5"), kBoolean,
     "The value '0.5' of column  is not a Boolean that a field can hold"},
    {"a double's fraction is no flag", stDouble, 0, Double(0.5), kBoolean,
     "The value '0.5' of column  is not a Boolean that a field can hold"},
    {"flag column takes text T", stBoolean, 0, Text("t"), kBoolean, "true"},
    {"flag column takes text 1 as true", stBoolean, 0, Text("1"), kBoolean, "true"},
    {"flag column takes text no as false", stBoolean, 0, Text("No"), kBoolean, "false"},
    {"flag column takes text 0 as false", stBoolean, 0, Text("0"), kBoolean, "false"},
    {"flag column refuses empty text", stBoolean, 0, Text(""), kBoolean, "The text '' is not a flag"},
    {"flag column refuses a text of no flag", stBoolean, 0, Text("maybe"), kBoolean, "The text 'maybe' is not a flag"},
    {"flag into text column", stString, 10, Bool(true), kString, "True"},
    {"integer zero is false", stInteger, 0, Int(0), kBoolean, "false"},
    {"date cannot be read as flag", stDate, 0, Stamp(1), kBoolean,
     "Convertion is not possible for column 1 from Date to Boolean"},
    // Text.
    {"text longer than the precision is refused, not cut", stString, 5, Text("abcdefgh"), kString,
     "Value of 8 characters is too long for column 1 () of size 5"},
    {"text of the precision fits", stString, 5, Text("abcde"), kString, "abcde"},
    {"text holding zero bytes is kept whole", stString, 5, Text(AnsiString("\0a\0b\0", 5)), kString,
     std::string("\0a\0b\0", 5)},
    {"text holding zero bytes as wide text", stString, 5, Text(AnsiString("a\0b", 3)), kUnicode,
     std::string("a\0b", 3)},
    {"text as wide text", stString, 10, Text("p\xF8\xEDli\x9A"), kUnicode, "p\xF8\xEDli\x9A"},
    {"wide text into a text column", stString, 10, Wide(u"\u0161\u010D\u0159"), kString, "\x9A\xE8\xF8"},
    {"wide text Windows-1250 lacks is refused by name", stString, 10, Wide(u"\u0416 \u05E9 \u010D"), kString,
     "Value for column 1 () holds the character U+0416, which the connection's code page cannot carry"},
    {"a character beyond UCS-2 is named whole", stString, 10, Wide(u"a\U0001F600"), kString,
     "Value for column 1 () holds the character U+1F600, which the connection's code page cannot carry"},
    {"wide column stores narrowed text", stUnicodeString, 10, Text("\x9Alut\xFD"), kString, "\x9Alut\xFD"},
    {"number into wide column", stUnicodeString, 10, Int(-42), kInt, "-42"},
    {"wide column refuses a zero character", stUnicodeString, 10, Text(AnsiString("a\0b", 3)), kUnicode,
     "Value for column 1 () holds a zero character, which ends a text"},
    {"bytes as text", stBytes, 10, Text("ab"), kString, "ab"},
    {"unset column reads null", stInteger, 0, Nothing(), kString, "null"},
    // Bytes.
    {"bytes longer than the precision are refused, not cut", stBytes, 4, Text("abcdefghij"), kBytes,
     "Value of 10 characters is too long for column 1 () of size 4"},
    {"bytes of the precision fit", stBytes, 4, Text("abcd"), kBytes, "4:abcd"},
    {"empty text makes empty bytes", stBytes, 4, Text(""), kBytes, "0:"},
    {"text as bytes", stString, 10, Text("xyz"), kBytes, "3:xyz"},
    {"date cannot be read as bytes", stDate, 0, Stamp(1), kBytes,
     "Convertion is not possible for column 1 from Date to Bytes"},
    // Dates and times (36526 is 2000-01-01).
    {"date as text", stDate, 0, Stamp(36526.75), kString, "2000-01-01"},
    {"time as text", stTime, 0, Stamp(36526.5), kString, "12:00:00"},
    {"a negative time under a day keeps its sign", stTime, 0, Stamp(-0.25), kString, "-06:00:00"},
    {"timestamp as text", stTimestamp, 0, Stamp(36526.5), kString, "2000-01-01 12:00:00"},
    {"a moment's text keeps its fraction", stTimestamp, 0, Stamp(36526.5 + 0.5 / 86400), kString,
     "2000-01-01 12:00:00.5"},
    {"a time's text keeps its fraction", stTime, 0, Stamp(0.5 + 0.25 / 86400), kString, "12:00:00.25"},
    {"a moment written into text keeps its fraction", stString, 30, Stamp(36526.5 + 0.5 / 86400), kString,
     "2000-01-01 12:00:00.5"},
    {"a day before year 1 in the era form", stTimestamp, 0, Stamp(-693594.25), kString, "0001-12-31 06:00:00 BC"},
    {"timestamp into date keeps whole days", stDate, 0, Stamp(36526.75), kTimestamp, "36526"},
    {"timestamp into time keeps the fraction", stTime, 0, Stamp(36526.75), kTimestamp, "0.75"},
    {"date of a timestamp", stTimestamp, 0, Stamp(36526.75), kDate, "36526"},
    {"time of a timestamp", stTimestamp, 0, Stamp(36526.75), kTime, "0.75"},
    // Near day 0 a moment's time is still its time of day, never a span.
    {"time of a timestamp on day 2", stTimestamp, 0, Stamp(2.25), kTime, "0.25"},
    {"time of a timestamp before day 0", stTimestamp, 0, Stamp(-1.25), kTime, "0.25"},
    {"time of an SQL date text on day 2", stString, 20, Text("1900-01-01 06:00:00"), kTime, "0.25"},
    {"a time alone stays a span", stTime, 0, Stamp(1.25), kTime, "1.25"},
    {"time of a date is refused", stDate, 0, Stamp(1), kTime,
     "Convertion is not possible for column 1 from Date to Time"},
    {"date of a time is refused", stTime, 0, Stamp(0.5), kDate,
     "Convertion is not possible for column 1 from Time to Date"},
    {"date into a time column is refused", stTime, 0, Date(36526.5), kTime,
     "Convertion is not possible for column 1 from Time to Date"},
    {"date into text", stString, 20, Date(36526.5), kString, "2000-01-01"},
    {"date into timestamp keeps whole days", stTimestamp, 0, Date(36526.5), kTimestamp, "36526"},
    {"SQL date text as date", stString, 20, Text("2000-01-01 18:00:00"), kDate, "36526"},
    {"text that is no moment is no day 0", stString, 20, Text("1.5"), kDate,
     "The value '1.5' of column  is not a date that a field can hold"},
    {"SQL date text as time", stString, 20, Text("2000-01-01 18:00:00"), kTime, "0.75"},
    {"timestamp into text", stString, 20, Stamp(36526.5), kString, "2000-01-01 12:00:00"},
    {"text into timestamp", stTimestamp, 0, Text("2000-01-01 06:00:00"), kTimestamp, "36526.25"},
    {"text into date", stDate, 0, Text("2000-01-01 06:00:00"), kTimestamp, "36526"},
    {"date cannot be read as integer", stTimestamp, 0, Stamp(1), kInt,
     "Convertion is not possible for column 1 from Timestamp to Integer"},
    // Streams.
    {"text into ascii stream", stAsciiStream, 0, Text("memo"), kString, "memo"},
    {"text into unicode stream", stUnicodeStream, 0, Text("\x9Alut\xFD"), kUnicode, "\x9Alut\xFD"},
    {"binary stream as bytes", stBinaryStream, 0, Text("\x01\x02"), kBytes, "2:\x01\x02"},
    {"stream refuses integer reading", stAsciiStream, 0, Text("1"), kInt,
     "Convertion is not possible for column 1 from AsciiStream to Integer"},
    {"stream refuses integer writing", stBinaryStream, 0, Int(1), kString,
     "Convertion is not possible for column 1 from BinaryStream to Integer"},
};

TEST(RowConversions, StoredTypeByOperation) {
  for (const ConversionCase& c : kCases) {
    // A new accessor and buffer for each case keep a value or a null state from reaching the next
    // one.
    TZRowAccessor accessor(Columns({{c.type, c.precision}}));
    TZRowBuffer* buffer = accessor.AllocBuffer();
    // The buffer has to be attached before the write, since setters and getters take only a column
    // number and work on the current row.
    accessor.SetRowBuffer(buffer);
    std::string actual;
    try {
      c.write(accessor);
      actual = c.read(accessor);
    } catch (const Exception& e) {
      // The message takes the place of the value, so one comparison covers both outcomes: a case
      // that expects a value fails with the error's text, and a case that expects an error fails
      // with the value that came back instead.
      actual = e.Message();
    }
    // EXPECT rather than ASSERT lets the remaining cases run after a mismatch and lets this one
    // reach its DisposeBuffer. The case name is the only hint of which row failed.
    EXPECT_EQ(actual, c.expected) << c.name;
    // Stands after the try block so that a refused case gives its buffer back as well, and runs
    // while the accessor that allocated it is still alive.
    accessor.DisposeBuffer(buffer);
  }
}

// A server's text of a whole number stored into a narrower column of the
// cache: the edges are kept, one beyond them refused by its text and column.
TEST(RowConversions, ColumnTextsBeyondANarrowColumnAreRefusedByValueAndColumn) {
  // Each type comes as a pair, an edge that must be kept and the number just beyond an edge. The
  // byte pair is -128 and 128, where 127 would be the greatest that fits.
  struct {
    TZSQLType type;
    const char* text;
    const char* expected;  // the value read, or the refusal
  } cases[] = {
      {stByte, "-128", "-128"},
      {stByte, "128", "The value '128' of column nb is not an 8-bit integer that a field can hold"},
      {stShort, "32767", "32767"},
      {stShort, "-32769", "The value '-32769' of column nb is not a 16-bit integer that a field can hold"},
      {stInteger, "-2147483648", "-2147483648"},
      {stInteger, "2147483648", "The value '2147483648' of column nb is not a 32-bit integer that a field can hold"},
  };
  for (const auto& c : cases) {
    TZColumnInfoList columns = Columns({{c.type, 0}});
    // The name must be set before the accessor is built from the list. It is what the refusals
    // show as "of column nb", where the table above has an empty name.
    columns.Get(0).ColumnName = "nb";
    TZRowAccessor accessor(columns);
    TZRowBuffer* buffer = accessor.AllocBuffer();
    accessor.SetRowBuffer(buffer);
    std::string actual;
    try {
      // The text is passed as a pointer with its length. A number the column cannot hold throws
      // here, so the read below is skipped and the message becomes the result.
      StoreColumnText(c.text, std::strlen(c.text), accessor, 1, c.type);
      bool isNull = false;
      // GetLong can hold the values of all three narrower types, so one reader serves each case
      // and adds no range check that could hide the one made while storing.
      actual = std::to_string(accessor.GetLong(1, isNull));
    } catch (const Exception& e) {
      actual = e.Message();
    }
    EXPECT_EQ(actual, c.expected) << c.text;
    accessor.DisposeBuffer(buffer);
  }
}

// Holds one row for tests that need several columns, raw slot bytes or more than one call.
// googletest builds a new fixture for each test, so no row is shared between them. A test must
// call Open before anything else, and only once: the destructor uses the accessor without a null
// check, and a second Open would replace the accessor that allocated the first buffer.
class OneRow : public ::testing::Test {
protected:
  // Each pair is a column's type and its precision, in column order, so the first pair becomes
  // column 1.
  void Open(std::initializer_list<std::pair<TZSQLType, int>> columns) {
    accessor = std::make_unique<TZRowAccessor>(Columns(columns));
    buffer = accessor->AllocBuffer();
    accessor->SetRowBuffer(buffer);
  }
  // The destructor's body runs before the members are destroyed, so the accessor is still there to
  // release its buffer. This also holds when an ASSERT leaves the test early.
  ~OneRow() override { accessor->DisposeBuffer(buffer); }
  // Column numbers start at 1 but the offset table is indexed from 0, hence the - 1. The + 1 steps
  // over the single byte that stands before each column's value, so index 0 of the result is the
  // first byte of the value itself.
  const std::uint8_t* Data(int column) { return buffer->Columns() + accessor->ColumnOffsets()[column - 1] + 1; }

  std::unique_ptr<TZRowAccessor> accessor;
  // Allocated by the accessor and given back through it, so it must not be deleted directly.
  TZRowBuffer* buffer = nullptr;
  // Shared by all getter calls of a test and overwritten by each, so a check of it belongs right
  // after the call it is about.
  bool isNull = false;
};

TEST_F(OneRow, SlotsHoldTheDocumentedBytes) {
  Open({{stBoolean, 0}, {stBytes, 4}, {stUnicodeString, 5}, {stInteger, 0}});
  accessor->SetBoolean(1, true);
  // True fills both bytes of the flag with ones, so code that reads the slot directly must not
  // expect a 1.
  EXPECT_EQ(Data(1)[0], 0xFF);
  EXPECT_EQ(Data(1)[1], 0xFF);
  accessor->SetBytes(2, TByteDynArray(4, 7));
  // The length of a bytes value stands in front of it as two bytes, low byte first: 4 is stored as
  // 4, 0. The content follows from index 2.
  EXPECT_EQ(Data(2)[0], 4);
  EXPECT_EQ(Data(2)[1], 0);
  accessor->SetUnicodeString(3, u"abcde");
  EXPECT_EQ(accessor->GetUnicodeString(3, isNull), u"abcde");
  // A value longer than its slot is refused whole and the old one stays.
  EXPECT_THROW(accessor->SetBytes(2, TByteDynArray(5, 8)), EZSQLException);
  // The slot was opened for five characters and "abcde" fills it exactly, so six is the smallest
  // length that must be refused.
  EXPECT_THROW(accessor->SetUnicodeString(3, u"abcdef"), EZSQLException);
  // Index 2 is the first content byte behind the count. It still holds 7 from the first write; an
  // 8 would mean that the refused array had been partly copied before the check.
  EXPECT_EQ(Data(2)[2], 7);
  EXPECT_EQ(accessor->GetUnicodeString(3, isNull), u"abcde");
  accessor->SetInt(4, 0x01020304);
  // Integers lie in the slot low byte first, so 0x01020304 has 4 at index 0 and 1 at index 3.
  EXPECT_EQ(Data(4)[0], 4);
  EXPECT_EQ(Data(4)[3], 1);
  // A refused or out-of-range write leaves the old value.
  EXPECT_THROW(accessor->SetLong(4, INT64_MAX), EZSQLException);
  EXPECT_EQ(accessor->GetInt(4, isNull), 0x01020304);
  // No bytes is a value, not NULL.
  accessor->SetBytes(2, {});
  EXPECT_FALSE(accessor->IsNull(2));
  EXPECT_TRUE(accessor->GetBytes(2, isNull).empty());
}

TEST_F(OneRow, PCharOfOtherTypesLivesUntilTheNextCall) {
  Open({{stInteger, 0}, {stString, 8}, {stDouble, 0}});
  accessor->SetInt(1, 123);
  accessor->SetString(2, "direct");
  accessor->SetDouble(3, 0.5);
  // An integer has no text in its slot, so the accessor must keep the converted text itself. The
  // pointer is borrowed and stays good only until another call needs such a conversion.
  const char* number = accessor->GetPChar(1, isNull);
  EXPECT_STREQ(number, "123");
  // For a text column the pointer leads straight into the row, just behind the stored count, and
  // nothing is copied. That is why the text from column 1 can still be compared on the next line.
  EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(accessor->GetPChar(2, isNull)), Data(2) + TZRowAccessor::kTextCountSize);
  EXPECT_STREQ(number, "123");
  // This call converts a number again and may reuse the storage behind the earlier pointer, so
  // that pointer is not looked at from here on.
  EXPECT_STREQ(accessor->GetPChar(3, isNull), "0.5");
  // For a text column a null pointer means NULL, unlike the integer column at the end of this
  // test.
  accessor->SetPChar(2, nullptr);
  EXPECT_EQ(accessor->GetPChar(2, isNull), nullptr);
  EXPECT_TRUE(isNull);
  // A text column made non-null holds the empty text; raw bytes written into
  // its slot never make a read run past it.
  accessor->SetNotNull(2);
  EXPECT_STREQ(accessor->GetPChar(2, isNull), "");
  std::uint8_t* slot = accessor->GetColumnData(2, isNull);
  // Overwrites the column's whole data size, so the stored length is no longer a true one. The
  // read must still stop at 8 characters, the precision given to Open, and not follow what the
  // slot claims.
  std::memset(slot, 'x', accessor->GetColumnDataSize(2));
  EXPECT_EQ(std::string(accessor->GetPChar(2, isNull)), "xxxxxxxx");
  // A zero-terminated text cannot carry a zero byte: refused by name.
  accessor->SetString(2, AnsiString("x\0y", 3));
  // GetString carries its own length and returns all three characters. GetPChar has only the
  // terminator to mark the end, so the same value would look like "x" and is refused instead.
  EXPECT_EQ(accessor->GetString(2, isNull), AnsiString("x\0y", 3));
  try {
    accessor->GetPChar(2, isNull);
    // Reached only when GetPChar returns instead of throwing. The try block is spelled out because
    // EXPECT_THROW would check the exception's type but not its message.
    ADD_FAILURE() << "a text cut at its zero byte was handed out";
  } catch (const EZSQLException& e) {
    EXPECT_EQ(e.Message(), "Value for column 2 () holds a zero character, which ends a text");
  }
  // On an integer column a null pointer stores 0 and leaves the column non-null, as the two checks
  // below show.
  accessor->SetPChar(1, nullptr);
  EXPECT_EQ(accessor->GetInt(1, isNull), 0);
  EXPECT_FALSE(isNull);
}

TEST_F(OneRow, ValuesAsVariants) {
  Open({{stInteger, 0}, {stBytes, 4}, {stUnicodeString, 4}, {stTimestamp, 0}, {stShort, 0}, {stBoolean, 0}});
  // No column has been written yet, so the variant's type itself tells null and no separate flag
  // is needed.
  EXPECT_EQ(accessor->GetValue(1).VType, vtNull);
  accessor->SetString(2, "ab");
  TZVariant bytes = accessor->GetValue(2);
  // A bytes column comes back as a string variant, so its type alone does not tell bytes from
  // text.
  EXPECT_EQ(bytes.VType, vtString);
  EXPECT_EQ(bytes.VString, "ab");
  accessor->SetString(3, "wide");
  EXPECT_EQ(accessor->GetValue(3).VUnicodeString, u"wide");
  accessor->SetTimestamp(4, 2.25);
  TZVariant stamp = accessor->GetValue(4);
  EXPECT_EQ(stamp.VType, vtDateTime);
  // Exact equality works here because 2.25 has an exact binary form; a value such as 0.1 could
  // differ if it passed through another precision.
  EXPECT_EQ(stamp.VDateTime, 2.25);
  accessor->SetShort(5, -7);
  TZVariant number = accessor->GetValue(5);
  // The variant has no type of its own for a short: -7 is widened to the general integer type with
  // its sign kept.
  EXPECT_EQ(number.VType, vtInteger);
  EXPECT_EQ(number.VInteger, -7);
  accessor->SetBoolean(6, true);
  EXPECT_TRUE(accessor->GetValue(6).VBoolean);
}

TEST_F(OneRow, StreamsAreCopiedInAndOut) {
  Open({{stAsciiStream, 0}, {stBinaryStream, 0}});
  // An unset stream column gives a null pointer as well as setting isNull, so callers must test
  // one of them before using the stream.
  EXPECT_EQ(accessor->GetAsciiStream(1, isNull), nullptr);
  EXPECT_TRUE(isNull);
  TStringStream source("streamed");
  // The source is a local object passed by address, so the accessor must neither keep nor free it.
  accessor->SetAsciiStream(1, &source);
  // Changing the source after it was stored shows that the column took a copy: the stored text
  // stays at the 8 characters of "streamed".
  source.WriteString("more");
  // The caller owns the returned stream, which is separate from the row.
  std::unique_ptr<TStream> copy = accessor->GetAsciiStream(1, isNull);
  // ASSERT, because the lines below use the pointer and a null one would crash the whole test
  // program instead of failing this test.
  ASSERT_TRUE(copy);
  EXPECT_FALSE(isNull);
  EXPECT_EQ(copy->Size(), 8);
  EXPECT_EQ(accessor->GetString(1, isNull), "streamed");
  // Stream access must match the column's own kind in both directions: an ascii column refuses to
  // be read as binary, and a binary column refuses to be written as unicode.
  EXPECT_THROW(accessor->GetBinaryStream(1, isNull), EZSQLException);
  EXPECT_THROW(accessor->SetUnicodeStream(2, &source), EZSQLException);
}

}  // namespace
