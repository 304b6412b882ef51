// Text, number and date helpers: wildcard codes, SQL number and date texts,
// booleans, addresses, escapes, splitting and packed versions.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/format.h"
#include "sql/core/messages.h"
#include "sql/core/plain_sql_time.h"
#include "sql/core/sorted_list.h"
#include "sql/core/sql_exception.h"
#include "sql/core/sysutils.h"

namespace {

AnsiString Code(const char* pattern, const char* text) { return IntToStr(MatchPattern(pattern, text)); }
AnsiString Bool(bool value) { return BoolToStrEx(value); }
AnsiString Sql(TDateTime value) { return DateTimeToAnsiSqlDate(value); }
// A time text as TryReadSqlTime reads it, written back; "no time" where it reads none.
AnsiString TimeRead(const char* text) {
  TDateTime value = 0;
  return TryReadSqlTime(text, value) ? SqlTimeText(value) : AnsiString("no time");
}
AnsiString Version(int major, int minor, int sub) { return IntToStr(EncodeSqlVersioning(major, minor, sub)); }
AnsiString Decoded(int version) {
  int major = 0, minor = 0, sub = 0;
  DecodeSqlVersioning(version, major, minor, sub);
  return IntToStr(major) + "," + IntToStr(minor) + "," + IntToStr(sub);
}

// The edge cases of the helpers as one table: each row shows its result as text.
TEST(TextHelpers, EdgeCases) {
  const AnsiString kNulQuoteBackslash("a\0'\\", 4);
  struct {
    const char* what;
    AnsiString actual;
    AnsiString expected;
  } const cases[] = {
      // Wildcard codes: 1 match, 2 pattern ended, 3 text ended, 4 bracket, 5 literal, 6 malformed.
      {"tmp_* ~ TMP_orders (case ignored)", Bool(IsMatch("tmp_*", "TMP_orders")), "True"},
      {"c??_* ~ cab_x", Code("c??_*", "cab_x"), "1"},
      {"a* ~ a", Code("a*", "a"), "1"},
      {"ab** ~ ab (one trailing * only)", Code("ab**", "ab"), "3"},
      {"[]abc]", Code("[]abc]", "a"), "6"},
      {"[a-]", Code("[a-]", "a"), "6"},
      {"[a-", Code("[a-", "a"), "6"},
      {"[!a-c]x ~ bx", Code("[!a-c]x", "bx"), "4"},
      {"[^a-c]x ~ dx", Code("[^a-c]x", "dx"), "1"},
      {"[a-c] ~ b", Code("[a-c]", "b"), "1"},
      {"[c-a] ~ b (reversed range)", Code("[c-a]", "b"), "4"},
      {"[xyz]1 ~ y1", Code("[xyz]1", "y1"), "1"},
      {"abc ~ abd", Code("abc", "abd"), "5"},
      {"ab ~ abc", Code("ab", "abc"), "2"},
      {"abc ~ ab", Code("abc", "ab"), "3"},
      {"*x ~ abc", Code("*x", "abc"), "3"},
      {"*b? ~ abc", Code("*b?", "abc"), "1"},
      {"*[0-9] ~ ab7", Code("*[0-9]", "ab7"), "1"},
      {"date pattern", Code("???" "?-?" "?-?" "?*", "2004-01-31 10:00:00"), "1"},  // split: no trigraphs
      {"time pattern", Code("*??:??:??*", "10:00:00"), "1"},
      {"Č* ~ čaj (locale-aware case)", Code("Č*", "čaj"), "1"},
      // Without remembering failed rests this would take years.
      {"many stars", Code("*a*a*a*a*a*a*a*a*a*a*b", AnsiString(300, 'a').c_str()), "3"},
      {"many stars match", Code("*a*a*a*a*a*a*a*a*a*a*b", (AnsiString(300, 'a') + "b").c_str()), "1"},
      // Prefixes, suffixes, delimiters, buffers.
      {"StartsWith empty", Bool(StartsWith("abc", "")), "True"},
      {"EndsWith empty", Bool(EndsWith("abc", "")), "False"},
      {"StartsWith longer", Bool(StartsWith("ab", "abc")), "False"},
      {"EndsWith bc", Bool(EndsWith("abc", "bc")), "True"},
      {"FirstDelimiter", IntToStr(FirstDelimiter(";,", "a,b;c")), "2"},
      {"LastDelimiter", IntToStr(LastDelimiter(";,", "a,b;c")), "4"},
      {"no delimiter", IntToStr(FirstDelimiter(";", "abc")), "0"},
      {"BufferToStr null", BufferToStr(nullptr, 5), ""},
      {"BufferToStr NUL", BufferToStr("a\0b", 3), AnsiString("a\0b", 3)},
      // SQL numbers.
      {"$12.50", FloatToSqlStr(SqlStrToFloatDef("$12.50", 0)), "12.5"},
      {"12,50 default 7", FloatToSqlStr(SqlStrToFloatDef("12,50", 7)), "7"},
      {"empty default 7", FloatToSqlStr(SqlStrToFloatDef("", 7)), "7"},
      {"-1.5e2", FloatToSqlStr(SqlStrToFloatDef("-1.5e2", 0)), "-150"},
      // Beyond a double on either side: no number, never an infinity or 0.
      {"1e400 default 7", FloatToSqlStr(SqlStrToFloatDef("1e400", 7)), "7"},
      {"1e-400 default 7", FloatToSqlStr(SqlStrToFloatDef("1e-400", 7)), "7"},
      {"0e-400", FloatToSqlStr(SqlStrToFloatDef("0.000e-400", 7)), "0"},
      {"1.5", FloatToSqlStr(1.5L), "1.5"},
      {"100", FloatToSqlStr(100), "100"},
      {"1e15", FloatToSqlStr(1e15L), "1E15"},
      {"1.5e-7", FloatToSqlStr(1.5e-7L), "1.5E-7"},
      // The fewest digits that read back as the same value.
      {"0.1+0.2 in doubles", FloatToSqlStr(0.1 + 0.2), "0.30000000000000004"},
      {"1e308", FloatToSqlStr(1e308), "1E308"},
      {"largest double", FloatToSqlStr(1.7976931348623157e308), "1.7976931348623157E308"},
      // Below the normal range a double keeps fewer digits than 15.
      {"subnormal 1e-310", FloatToSqlStr(1e-310), "1E-310"},
      {"least double", FloatToSqlStr(-4.9406564584124654e-324), "-5E-324"},
      {"greatest subnormal", FloatToSqlStr(2.2250738585072009e-308), "2.225073858507201E-308"},
      {"0.1 read as extended", FloatToSqlStr(SqlStrToFloatDef("0.1", 0)), "0.1"},
      {"18 digits", FloatToSqlStr(123456789012345678.0L), "123456789012345678"},
      {"unsigned 64-bit max", FloatToSqlStr(SqlStrToFloatDef("18446744073709551615", 0)), "18446744073709551615"},
      {"negative extended", FloatToSqlStr(-1.5e-7L), "-1.5E-7"},
      {"zero", FloatToSqlStr(0.0), "0"},
      {"negative zero keeps its sign", FloatToSqlStr(-0.0), "-0"},
      // Booleans.
      {"yes", Bool(StrToBoolEx("yes")), "True"},
      {"t", Bool(StrToBoolEx("t")), "True"},
      {"-1", Bool(StrToBoolEx("-1")), "True"},
      {"0", Bool(StrToBoolEx("0")), "False"},
      {"empty", Bool(StrToBoolEx("")), "False"},
      {"on", Bool(StrToBoolEx("on")), "False"},
      // Addresses.
      {"192.168.1.10", Bool(IsIpAddr("192.168.1.10")), "True"},
      {"1.2.3.999 (last not held to 255)", Bool(IsIpAddr("1.2.3.999")), "True"},
      {"256.1.1.1", Bool(IsIpAddr("256.1.1.1")), "False"},
      {"1.2.3", Bool(IsIpAddr("1.2.3")), "False"},
      {"trailing blank", Bool(IsIpAddr("1.2.3.4 ")), "False"},
      {"host name", Bool(IsIpAddr("db.example.com.cz")), "False"},
      {"1..2.3", Bool(IsIpAddr("1..2.3")), "False"},
      {"1.2.3.", Bool(IsIpAddr("1.2.3.")), "False"},
      {"1234.1.1.1", Bool(IsIpAddr("1234.1.1.1")), "False"},
      {"1.2.3.12345", Bool(IsIpAddr("1.2.3.12345")), "False"},
      // Backslash escapes.
      {"encode a NUL ' \\", EncodeCString(kNulQuoteBackslash), "a\\000\\'\\\\"},
      {"decode it back", DecodeCString("a\\000\\'\\\\"), kNulQuoteBackslash},
      {"decode \\n\\q", DecodeCString("\\n\\q"), "\nq"},
      {"decode \\101\\t", DecodeCString("\\101\\t"), "A\t"},
      {"encode \"", EncodeCString("\"x"), "\\\"x"},
      // Dates.
      {"date and time", Sql(AnsiSqlDateToDateTime("2004-01-31 10:00:00")), "2004-01-31 10:00:00"},
      {"date only", Sql(AnsiSqlDateToDateTime("2004-01-31")), "2004-01-31 00:00:00"},
      {"time only", Sql(AnsiSqlDateToDateTime("23:30:15")), "1899-12-30 23:30:15"},
      {"30 February dropped", Sql(AnsiSqlDateToDateTime("2004-02-30 10:00:00")), "1899-12-30 10:00:00"},
      {"all zero", Sql(AnsiSqlDateToDateTime("0000-00-00 00:00:00")), "1899-12-30 00:00:00"},
      {"hour 25 dropped", Sql(AnsiSqlDateToDateTime("2004-01-31 25:00:00")), "2004-01-31 00:00:00"},
      {"before 1899-12-30", Sql(AnsiSqlDateToDateTime("1899-12-29 06:00:00")), "1899-12-29 06:00:00"},
      // Fractions and time spans, written back to the microsecond.
      {"microseconds", SqlTimestampText(AnsiSqlDateToDateTime("2024-02-29 23:59:59.123456")),
       "2024-02-29 23:59:59.123456"},
      {"a fraction without trailing zeros", SqlTimestampText(AnsiSqlDateToDateTime("2024-01-02 03:04:05.5")),
       "2024-01-02 03:04:05.5"},
      {"far from day 0 no invented digits", SqlTimestampText(AnsiSqlDateToDateTime("1000-01-01 12:30:00")),
       "1000-01-01 12:30:00"},
      {"far from day 0 the fraction it holds", SqlTimestampText(AnsiSqlDateToDateTime("9999-12-31 23:59:59.25")),
       "9999-12-31 23:59:59.25"},
      {"day 0 is a date", SqlTimestampText(AnsiSqlDateToDateTime("1899-12-30 00:00:00")), "1899-12-30 00:00:00"},
      {"day 0 not zero", Bool(IsZeroSqlDate("1899-12-30")), "False"},
      {"zero date", Bool(IsZeroSqlDate("0000-00-00 00:00:00")), "True"},
      {"zero day", Bool(IsZeroSqlDate("2024-02-00")), "True"},
      {"zero month", Bool(IsZeroSqlDate("2024-00-00 10:11:12")), "True"},
      {"zero year", Bool(IsZeroSqlDate("0000-01-01")), "True"},
      {"first day of the calendar", Bool(IsZeroSqlDate("0001-01-01")), "False"},
      {"span of 838 hours", SqlTimeText(AnsiSqlDateToDateTime("838:59:59")), "838:59:59"},
      {"negative span", SqlTimeText(AnsiSqlDateToDateTime("-838:59:59")), "-838:59:59"},
      {"25 hours", SqlTimeText(AnsiSqlDateToDateTime("25:00:00")), "25:00:00"},
      {"time with milliseconds", SqlTimeText(AnsiSqlDateToDateTime("12:34:56.789")), "12:34:56.789"},
      {"negative fraction", SqlTimeText(AnsiSqlDateToDateTime("-00:00:01.5")), "-00:00:01.5"},
      {"a moment's time of day", SqlTimeText(AnsiSqlDateToDateTime("2024-01-02 03:04:05")), "03:04:05"},
      // A time text alone, or with a zero zone offset: another offset makes another time.
      {"a time alone", TimeRead("23:59:59.999999"), "23:59:59.999999"},
      {"a span", TimeRead("-838:59:59.5"), "-838:59:59.5"},
      {"a zero offset", TimeRead("10:11:12.5+00"), "10:11:12.5"},
      {"a zero offset with minutes", TimeRead("10:11:12-00:00"), "10:11:12"},
      {"another offset", TimeRead("23:59:59.999999-00:30"), "no time"},
      {"an offset of hours", TimeRead("10:11:12+05"), "no time"},
      {"a word after it", TimeRead("10:11:12 pm"), "no time"},
      {"a fourth part", TimeRead("10:11:12:13"), "no time"},
      // A span as the moment that long after day 0's start, or before it.
      {"a span as a moment", SqlTimestampText(SqlSpanMoment(25.0 / 24)), "1899-12-31 01:00:00"},
      {"a second before day 0", SqlTimestampText(SqlSpanMoment(-1.0 / 86400)), "1899-12-29 23:59:59"},
      {"a microsecond before day 0", SqlTimestampText(SqlSpanMoment(-1.0 / 86400e6)), "1899-12-29 23:59:59.999999"},
      {"a whole day before day 0", SqlTimestampText(SqlSpanMoment(-1)), "1899-12-29 00:00:00"},
      {"36 hours before day 0", SqlTimestampText(SqlSpanMoment(-1.5)), "1899-12-28 12:00:00"},
      // Days of either era.
      {"a day of year 1", EraDateText(EncodeDate(1, 1, 1)), "0001-01-01"},
      {"the day before it, in 1 BC", EraDateText(EncodeDate(1, 1, 1) - 1), "0001-12-31 BC"},
      {"29 February 1 BC", EraDateText(EncodeDate(1, 1, 1) - 366 + 59), "0001-02-29 BC"},
      {"a day past year 9999", EraDateText(EncodeDate(9999, 12, 31) + 1), "10000-01-01"},
      {"date of a moment", SqlDateText(AnsiSqlDateToDateTime("2024-01-02 23:59:59.9999999")), "2024-01-03"},
      // A hair below midnight rounds to the next day's midnight, never "24:00:00".
      {"a moment that rounds to midnight", SqlTimestampText(1.99999999999999), "1900-01-01 00:00:00"},
      {"its date", SqlDateText(1.99999999999999), "1900-01-01"},
      // Before day 0 the day counts down while its time of day counts up.
      {"one before day 0", SqlTimestampText(-1.99999999999999), "1899-12-30 00:00:00"},
      {"its date", SqlDateText(-1.99999999999999), "1899-12-30"},
      {"14 digits", Sql(TimestampStrToDateTime("20040131235959")), "2004-01-31 23:59:59"},
      {"8 digits", Sql(TimestampStrToDateTime("20040131")), "2004-01-31 00:00:00"},
      {"6 digits: year 4", Sql(TimestampStrToDateTime("040131")), "0004-01-31 00:00:00"},
      {"10 digits", Sql(TimestampStrToDateTime("0401311200")), "0004-01-31 12:00:00"},
      {"impossible compact", Sql(TimestampStrToDateTime("20040230")), "1899-12-30 00:00:00"},
      // Versions.
      {"encode 4.1.22", Version(4, 1, 22), "4001022"},
      {"decode 5000045", Decoded(5000045), "5,0,45"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

// A literal writes years 1 to 9999 only: a day beyond is refused by its era
// form, also a moment that is the next midnight in the day number (the double
// nearest 9999-12-31 23:59:59.999999), never written as year 10000 or 0.
TEST(SqlDates, LiteralsRefuseDaysNoDateHolds) {
  const auto refusal = [](auto write) -> AnsiString {
    try {
      return "wrote " + write();
    } catch (const EZSQLException& e) {
      return e.Message();
    }
  };
  const TDateTime lastSecond = EncodeDate(9999, 12, 31) + EncodeTime(23, 59, 59, 0);
  const struct {
    AnsiString actual, expected;
  } cases[] = {
      {refusal([&] { return SqlTimestampText(lastSecond); }), "wrote 9999-12-31 23:59:59"},
      {refusal([] { return SqlDateText(kDayAfterYear9999); }), Format(SZDayAfterYear9999, {"10000-01-01"})},
      {refusal([] { return SqlTimestampText(AnsiSqlDateToDateTime("9999-12-31 23:59:59.999999")); }),
       Format(SZDayAfterYear9999, {"10000-01-01"})},
      {refusal([] { return SqlDateText(EncodeDate(1, 1, 1) - 1); }), Format(SZDayBeforeYearOne, {"0001-12-31 BC"})},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

// The one-pass reader must give the general reader's value to the bit, and
// leave every text it is not sure of to it.
TEST(SqlDates, PlainMomentsReadAsTheGeneralReaderDoes) {
  const struct {
    const char* text;
    bool plain;
  } cases[] = {
      {"2004-01-31 10:00:00", true},
      {"2004-01-31", true},
      {"2024-02-29 23:59:59.123456", true},
      {"2024-01-02 03:04:05.5", true},
      {"2024-03-01 00:00:00.000001", true},
      {"1899-12-29 06:00:00", true},  // before day 0 the time counts toward zero
      {"1899-12-30 00:00:00", true},
      {"0001-01-01 00:00:00", true},
      {"9999-12-31 23:59:59.999999", true},
      {"2024-01-02 23:59:59.9999999", true},
      {"2004-01-31 10:00:00.", true},
      {"2004-01-31 10:00:59.99999999999999999999", false},  // adds up to 60 seconds
      {"0000-00-00 00:00:00", false},
      {"0000-00-00", false},
      {"2004-02-30 10:00:00", false},
      {"2004-13-01", false},
      {"2004-01-31 24:00:00", false},
      {"2004-01-31 10:60:00", false},
      {"2004-01-31 10:00:60", false},
      {"2004-01-31T10:00:00", false},
      {"2004-01-31 10:00:00 ", false},
      {"2004-01-31 10:00:00.5x", false},
      {"2004-01-31 10:00", false},
      {"2004-1-31", false},
      {"+004-01-31", false},
      {"23:30:15", false},
      {"-838:59:59", false},
      {"", false},
      // Nineteen characters are read a word at a time: every byte counts.
      {"2004-01-31 10:0?:00", false},
      {"20:4-01-31 10:00:00", false},
      {"2004-01-31 10:00:0:", false},
      {"2004/01/31 10:00:00", false},
      {"2004-01-31 10-00:00", false},
      {"2004-01-31\xA0" "10:00:00", false},
      {"\xB0" "004-01-31 10:00:00", false},
      {"2004-01-31 1\x0A:00:00", false},
      {"2004-00-31 10:00:00", false},
      {"2004-01-00 10:00:00", false},
      {"0000-01-01 10:00:00", false},
      {"2023-02-29 10:00:00", false},
      {"2000-02-29 10:00:00", true},
      {"1900-02-28 23:59:59", true},
  };
  for (const auto& c : cases) {
    TDateTime value = -1, measured = -1;
    EXPECT_EQ(TryReadPlainSqlMoment(c.text, value), c.plain) << c.text;
    EXPECT_EQ(TryReadPlainSqlMoment(c.text, std::strlen(c.text), measured), c.plain) << c.text;
    if (c.plain) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(AnsiSqlDateToDateTime(c.text)))
          << c.text;
      EXPECT_EQ(std::bit_cast<std::uint64_t>(measured), std::bit_cast<std::uint64_t>(value)) << c.text;
    }
  }
  // A length that counts past a zero byte: the text up to it is read.
  const char cut[] = "2004-01-31\0 10:00:00";
  TDateTime value = -1;
  ASSERT_TRUE(TryReadPlainSqlMoment(cut, 19, value));
  EXPECT_EQ(value, AnsiSqlDateToDateTime("2004-01-31"));
  const char cutFraction[] = "2004-01-31 10:00:00.5\0" "7";
  ASSERT_TRUE(TryReadPlainSqlMoment(cutFraction, 23, value));
  EXPECT_EQ(value, AnsiSqlDateToDateTime("2004-01-31 10:00:00.5"));
}

// A fraction's digits are weighed a tenth, a hundredth, ... each weight the
// one before divided by ten, and added up in order: the bits every reader
// gave before, also past the sixteenth digit.
TEST(SqlDates, FractionsKeepTheirBits) {
  const char* fractions[] = {"5", "123", "999999", "1234567", "0000000000000001", "12345678901234567891",
                             "00000000000000000007"};
  for (const char* fraction : fractions) {
    // At day 0 and second 0 the value is the fraction alone, to its last bit.
    double seconds = 0, weight = 0.1;
    for (const char* digit = fraction; *digit; ++digit, weight /= 10) seconds += (*digit - '0') * weight;
    const TDateTime expected = seconds / 86400;
    const std::string text = std::string("1899-12-30 00:00:00.") + fraction;
    TDateTime plain = -1, general = -1;
    ASSERT_TRUE(TryReadPlainSqlMoment(text.c_str(), text.size(), plain)) << text;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(plain), std::bit_cast<std::uint64_t>(expected)) << text;
    ASSERT_TRUE(TryReadPlainSqlMoment(text.c_str(), general)) << text;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(general), std::bit_cast<std::uint64_t>(expected)) << text;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(AnsiSqlDateToDateTime(text)), std::bit_cast<std::uint64_t>(expected))
        << text;
  }
}

// Every seventh second of a few days around the year's and the calendar's
// edges, written as servers write it (some with a fraction), reads as the
// general reader reads it, with or without the last day remembered; an
// impossible day, or an impossible time on the remembered day, after a
// possible one is still refused.
TEST(SqlDates, EveryPlainMomentOfEdgeDaysReadsAsTheGeneralReaderDoes) {
  // Each day after one whose text differs from it in a single digit.
  const char* days[] = {"0001-01-01", "1899-12-29", "1899-12-30", "1899-12-31", "2000-02-29",
                        "2024-12-21", "2024-12-31", "9999-12-31"};
  TZSqlDayMemo memo;
  for (const char* day : days)
    for (int second = 0; second < 86400; second += 7) {
      // Every third second with a fraction of one to seven digits.
      char text[40];
      const int n = std::snprintf(text, sizeof text, "%s %02d:%02d:%02d", day, second / 3600, second / 60 % 60,
                                  second % 60);
      const int digits = second / 7 % 7 + 1, fraction = second * 7919 % static_cast<int>(std::pow(10, digits));
      if (second % 3 == 1) std::snprintf(text + n, sizeof text - n, ".%0*d", digits, fraction);
      TDateTime value = -1, remembered = -1;
      ASSERT_TRUE(TryReadPlainSqlMoment(text, std::strlen(text), value)) << text;
      ASSERT_TRUE(TryReadPlainSqlMoment(text, std::strlen(text), remembered, &memo)) << text;
      ASSERT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(AnsiSqlDateToDateTime(text)))
          << text;
      ASSERT_EQ(std::bit_cast<std::uint64_t>(remembered), std::bit_cast<std::uint64_t>(value)) << text;
    }
  const char* impossible[] = {"2023-02-29 00:00:00", "2024-02-30 00:00:00", "2024-13-01 00:00:00",
                              "2024-02-28 24:00:00", "2024-02-28 23:60:00", "2024-02-28 23:59:60",
                              "2024-02-28 2x:00:00", "2024-02-28 23-59:59", "2024-02-28 23:59:5x",
                              "2024-02-28 23:59:59.5x", "2024-02-28 23:59:59.12:", "2024-02-28T23:59:59"};
  for (const char* text : impossible) {
    TZSqlDayMemo seen;
    TDateTime value = -1;
    ASSERT_TRUE(TryReadPlainSqlMoment("2024-02-28 00:00:00", 19, value, &seen));
    EXPECT_FALSE(TryReadPlainSqlMoment(text, std::strlen(text), value, &seen)) << text;
  }
  // Zero bytes where the date belongs are no date, also to a fresh memo.
  const char zeros[] = "\0\0\0\0\0\0\0\0\0\0\0" "12:00:00";
  TZSqlDayMemo fresh;
  TDateTime value = -1;
  EXPECT_FALSE(TryReadPlainSqlMoment(zeros, sizeof zeros - 1, value, &fresh));
}

// Every date alone of months at the calendar's edges, one memo remembering
// its month, reads as the general reader reads it; so does a moment of each
// day read with the same memo between them. A day past the remembered
// month's end, day 00 or a byte no digit is still refused.
TEST(SqlDates, EveryPlainDateOfEdgeMonthsReadsAsTheGeneralReaderDoes) {
  const struct {
    int year, month;
  } months[] = {{1, 1}, {1899, 12}, {1900, 2}, {2000, 2}, {2023, 2}, {2024, 2}, {2024, 12}, {9999, 12}};
  TZSqlDayMemo memo;
  for (const auto& [year, month] : months)
    for (int day = 1; day <= 31; ++day) {
      char text[32];
      std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
      TDateTime general = -1, value = -1, remembered = -1;
      const bool possible = TryReadPlainSqlMoment(text, general);
      EXPECT_EQ(TryReadPlainSqlMoment(text, 10, value), possible) << text;
      EXPECT_EQ(TryReadPlainSqlMoment(text, 10, remembered, &memo), possible) << text;
      if (!possible) continue;
      EXPECT_EQ(std::bit_cast<std::uint64_t>(general), std::bit_cast<std::uint64_t>(AnsiSqlDateToDateTime(text)));
      EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(general)) << text;
      EXPECT_EQ(std::bit_cast<std::uint64_t>(remembered), std::bit_cast<std::uint64_t>(general)) << text;
      if (day % 3 == 0) {
        std::snprintf(text + 10, sizeof text - 10, " 12:00:%02d", day);
        ASSERT_TRUE(TryReadPlainSqlMoment(text, 19, remembered, &memo)) << text;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(remembered), std::bit_cast<std::uint64_t>(AnsiSqlDateToDateTime(text)));
      }
    }
  const char* refused[] = {"2024-02-30", "2024-02-00", "2024-02-3x", "2024-02-\0" "1", "2024-02-1 ", "2024-02--1"};
  for (const char* text : refused) {
    TZSqlDayMemo seen;
    TDateTime value = -1;
    ASSERT_TRUE(TryReadPlainSqlMoment("2024-02-01", 10, value, &seen));
    EXPECT_FALSE(TryReadPlainSqlMoment(text, 10, value, &seen)) << text;
  }
}

// A plain "hh:nn:ss" with up to six decimals reads in one pass as the span
// reader reads it, to the bit, at every second of a day and beyond 24
// hours; any other time text is left to that reader.
TEST(SqlDates, PlainTimesReadAsTheSpanReaderDoes) {
  for (int second = 0; second < 100 * 3600; second += second < 86400 ? 1 : 997) {
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%02d:%02d:%02d", second / 3600, second / 60 % 60, second % 60);
    // Every second as it is (its own way in the reader), and all but each
    // seventh also with a fraction of one to six digits.
    for (const int digits : {0, second % 7}) {
      const auto fraction = static_cast<int>(second * 7919LL % static_cast<long long>(std::pow(10, digits)));
      if (digits > 0) std::snprintf(text + n, sizeof text - n, ".%0*d", digits, fraction);
      TDateTime plain = -1, span = -1;
      ASSERT_TRUE(TryReadPlainSqlTime(text, std::strlen(text), plain)) << text;
      ASSERT_TRUE(TryReadSqlTime(text, span)) << text;
      ASSERT_EQ(std::bit_cast<std::uint64_t>(plain), std::bit_cast<std::uint64_t>(span)) << text;
    }
  }
  const char* others[] = {"1:00:00",     "100:00:00",  "-01:00:00",    "10:11",       "10:60:00",
                          "10:00:60",    "10:11:12x",  "10-11:12",     "10:11:12+00", "10:11:12.1234567",
                          "10:11:12.5x", "1x:11:12",   "2024-02-29",   "",            "10:11:1",
                          // A comma for the point; a character just past '9' for a digit.
                          "10:11:12,5",  "1;:11:12",   "10:1::12",     "10:11:1?"};
  for (const char* text : others) {
    TDateTime value = -1;
    EXPECT_FALSE(TryReadPlainSqlTime(text, std::strlen(text), value)) << text;
  }
  const char zero[] = "10:1\0:12";
  TDateTime value = -1;
  EXPECT_FALSE(TryReadPlainSqlTime(zero, sizeof zero - 1, value));
  // A point without digits after it, as the span reader takes it.
  ASSERT_TRUE(TryReadPlainSqlTime("10:11:12.", 9, value));
  EXPECT_EQ(value, (10 * 3600 + 11 * 60 + 12) / 86400.0);
}

TEST(Splitting, PiecesAtCharactersOrAtADelimiterText) {
  TStringList list;
  SplitToStringList(&list, ";a;;b;", ";");
  EXPECT_EQ(list.CommaText(), "a,b");
  EXPECT_EQ(ComposeString(&list, ", "), "a, b");
  PutSplitString(&list, "x y,z", " ,");
  EXPECT_EQ(list.CommaText(), "x,y,z");
  EXPECT_EQ(SplitString("1|2", "|")->Count(), 2);

  PutSplitStringEx(&list, "a;;b", ";");
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list[1], "");  // empty pieces between delimiters count
  PutSplitStringEx(&list, "a;", ";");
  EXPECT_EQ(list.Count(), 1);  // an empty rest does not
  PutSplitStringEx(&list, "a<>b<>c", "<>");
  EXPECT_EQ(ComposeString(&list, "|"), "a|b|c");
  PutSplitStringEx(&list, "abc", "");
  EXPECT_EQ(list.Count(), 1);
  list.Clear();
  EXPECT_EQ(ComposeString(&list, ","), "");
}

TEST(SortedList, SortsWithTheCallersComparison) {
  int values[] = {5, 1, 4, 2, 3};
  TZSortedList list;
  list.Sort([](void*, void*) { return 0; });  // an empty list stays as it is
  for (int& v : values) list.Add(&v);
  struct Descending {
    int Compare(void* a, void* b) const { return *static_cast<int*>(b) - *static_cast<int*>(a); }
  } order;
  list.Sort([&order](void* a, void* b) { return order.Compare(a, b); });
  for (int i = 0; i < 5; ++i) EXPECT_EQ(*static_cast<int*>(list.Get(i)), 5 - i);
}

TEST(SqlNumbers, StrictReadingRaisesForUnreadableText) {
  EXPECT_EQ(SqlStrToFloat("0.25"), 0.25L);
  EXPECT_THROW(SqlStrToFloat("abc"), EConvertError);
  EXPECT_THROW(SqlStrToFloat("12,5"), EConvertError);
}

// Exact numbers handed out as text compare by value with every digit: no
// double in between, the forms a server prints (".5", "1.0E+3") included.
TEST(SqlNumbers, DecimalTextsCompareByTheirExactValues) {
  const struct {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"2", "10.5", -1},
      {"-3", "0.5", -1},
      {"-10.5", "-2", -1},
      {"9.25", "9.250", 0},
      {"-0.00", "0", 0},
      {".5", "0.50", 0},
      {"-.5", "-0.5", 0},
      {"1.0E+3", "999.99", 1},
      {"12345678901234567890123456789012345678", "12345678901234567890123456789012345677", 1},
      {"0.00000000000000000000000000000000000001", "0", 1},
      {"92233720368547758.07", "92233720368547758.06", 1},
      {"+7", "7.000", 0},
  };
  for (const auto& c : cases) {
    int result = 99;
    ASSERT_TRUE(TryCompareDecimalTexts(c.a, c.b, result)) << c.a << " " << c.b;
    EXPECT_EQ(result, c.expected) << c.a << " " << c.b;
    ASSERT_TRUE(TryCompareDecimalTexts(c.b, c.a, result));
    EXPECT_EQ(result, -c.expected) << c.b << " " << c.a;
  }
  for (const char* text : {"", "abc", "1.2.3", "12,5", "1e", "--1", "."}) {
    int result = 99;
    EXPECT_FALSE(TryCompareDecimalTexts(text, "1", result)) << text;
    EXPECT_EQ(result, 99);
  }
}

TEST(CEscapes, EscapesCutShortAtTheEndStayInsideTheText) {
  // Long enough to live on the heap, so a read past the end shows under the sanitizer.
  for (const char* text : {"\\", "ab\\", "\\1", "\\12", "x\\7"}) {
    const AnsiString input = AnsiString(24, 'x') + text;
    const AnsiString decoded = DecodeCString(input);
    EXPECT_LE(decoded.size(), input.size()) << text;
  }
  EXPECT_EQ(DecodeCString("ab\\"), "ab\\");
  EXPECT_EQ(DecodeCString("\\12"), "12");
}

TEST(Versions, PackingBeyond32BitsOverflows) {
  EXPECT_EQ(EncodeSqlVersioning(2147, 483, 647), 2147483647);
  EXPECT_THROW(EncodeSqlVersioning(2147, 483, 648), EIntOverflow);
  EXPECT_THROW(EncodeSqlVersioning(-3000, 0, 0), EIntOverflow);
}

TEST(Bytes, EmptyStaysEmptyAndBytesRoundTrip) {
  EXPECT_EQ(BytesToStr({}), "");
  EXPECT_TRUE(StrToBytes("").empty());
  const AnsiString text("\x01\0\xFF", 3);
  EXPECT_EQ(BytesToStr(StrToBytes(text)), text);
}

}  // namespace
