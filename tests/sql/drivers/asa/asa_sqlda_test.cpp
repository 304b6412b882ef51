// The ASA descriptor area: the buffers a describe and the setters give,
// the conversions of the getters with their range and conversion errors,
// and long values read through the cursor in pieces.

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "sql/core/sql_exception.h"
#include "sql/core/sysutils.h"
#include "sql/drivers/asa/asa_sqlda.h"
#include "sql/drivers/asa/asa_utils.h"
#include "tests/sql/drivers/asa/asa_test_support.h"

namespace {

using dblib_probe::CallsOf;

// An area of count variables in use, as a describe leaves it.
struct Area {
  // The member initializers below have already built sqlda when this body runs, so it just has to
  // state how many variables are in use. The count must stay within the 4 the area is made with.
  explicit Area(int count) { sqlda->GetData()->sqld = static_cast<std::uint16_t>(count); }
  // Used as a member initializer, so the driver is initialized before the descriptor area that
  // calls through it is built.
  static Ref<IZASAPlainDriver> Loaded() {
    Ref<IZASAPlainDriver> plainDriver = MakeRef<TZASA9PlainDriver>();
    plainDriver->Initialize();
    return plainDriver;
  }
  // Raw access to a variable lets a test write type, length and name as a describe would, and look
  // at what a setter left there without going through a getter.
  SQLVAR& Var(int index) { return sqlda->GetData()->sqlvar[index]; }

  // The order of these three members matters: they are initialized as declared, and sqlda is built
  // from the driver and from the address of sqlca. Being declared last, sqlda is also destroyed
  // first, while both still exist.
  Ref<IZASAPlainDriver> plainDriver = Loaded();
  SQLCA sqlca{};
  Ref<TZASASQLDA> sqlda = MakeRef<TZASASQLDA>(plainDriver, &sqlca, "cur", 4);
};

// The odd type codes are the nullable forms, and InitFields keeps that low bit while it changes
// the type. A short text or binary gets 4 bytes beyond its length (255 gives 259, 10 gives 14); a
// long one gets a 16-byte header alone, as its data is read later in pieces.
TEST(ASASQLDA, DescribedTextsAndBinariesBecomeLongFrom256Bytes) {
  struct Case {
    std::int16_t described;
    std::uint16_t length;
    std::int16_t type;
    std::uint16_t sqllen;
  } cases[] = {
      {DT_VARCHAR + 1, 255, DT_VARCHAR + 1, 259},  {DT_VARCHAR + 1, 256, DT_LONGVARCHAR + 1, 16},
      {DT_FIXCHAR, 10, DT_VARCHAR, 14},            {DT_STRING + 1, 300, DT_LONGVARCHAR + 1, 16},
      {DT_BINARY + 1, 255, DT_BINARY + 1, 259},    {DT_LONGBINARY, 100, DT_BINARY, 104},
      {DT_LONGBINARY + 1, 32767, DT_LONGBINARY + 1, 16},
      {DT_DATE + 1, 4, DT_TIMESTAMP_STRUCT + 1, 14}, {DT_DECIMAL, 30 | 6 << 8, DT_VARCHAR, 37},
      {DT_DECIMAL, 15 | 4 << 8, DT_DOUBLE, 8},     {DT_DECIMAL + 1, 18, DT_BIGINT + 1, 8},
      {DT_INT + 1, 4, DT_INT + 1, 4},
  };
  for (const Case& c : cases) {
    // The described type and length go in first, since InitFields derives the client type and the
    // buffer from them and overwrites both.
    Area area(1);
    area.Var(0).sqltype = c.described;
    area.Var(0).sqllen = c.length;
    area.sqlda->InitFields();
    EXPECT_EQ(area.Var(0).sqltype, c.type) << c.described << "/" << c.length;
    EXPECT_EQ(area.Var(0).sqllen, c.sqllen) << c.described << "/" << c.length;
    EXPECT_TRUE(area.sqlda->IsAssigned(0));
    // Masking the low bit lets the nullable and the plain form of a long type take the same check.
    // With a header alone in the buffer, the array length must start at 0.
    if ((c.type & ~1) == DT_LONGVARCHAR || (c.type & ~1) == DT_LONGBINARY) {
      EXPECT_EQ(static_cast<LONGVARCHAR*>(area.Var(0).sqldata)->array_len, 0u);
    }
  }
  // A decimal is fetched as whatever keeps its every digit: a whole one of
  // up to 18 digits as a 64-bit integer, one of up to 15 as a double, a
  // wider one as its text, as wide as its digits, sign, leading zero and point.
  const struct {
    // A decimal packs its precision in the low byte and its scale in the high one: 30 | 6 << 8 is
    // 30 digits with 6 of them after the point, while a bare 18 or 19 has scale 0.
    std::uint16_t length;
    int fieldLength, scale;
    TZSQLType type;
  } decimals[] = {{30 | 6 << 8, 33, 6, stString}, {15 | 4 << 8, 8, 4, stDouble}, {18, 10, 0, stLong},
                  {19, 22, 0, stString}};
  // The field length is not the buffer length of the table above. For 30 digits it is 30 + 3 = 33
  // characters, where the buffer has 37 bytes; for 19 whole digits it is 19 + 3 = 22.
  for (const auto& d : decimals) {
    Area decimal(1);
    decimal.Var(0).sqltype = DT_DECIMAL;
    decimal.Var(0).sqllen = d.length;
    decimal.sqlda->InitFields();
    EXPECT_EQ(decimal.sqlda->GetFieldLength(0), d.fieldLength) << d.length;
    EXPECT_EQ(decimal.sqlda->GetFieldScale(0), d.scale) << d.length;
    EXPECT_EQ(decimal.sqlda->GetFieldSqlType(0), d.type) << d.length;
  }
}

// A decimal goes as the text of every digit it holds, which the server
// reads exactly; a double would round 18 digits and more.
TEST(ASASQLDA, DecimalParameterTravelsAsItsText) {
  // The values are long doubles because 123456789012345678 and 2^64 - 1 need more than the 53
  // significant bits of a double; 2^64 - 1 takes all 64 bits of an extended significand. The two
  // fractions are exact in binary, so their texts are exact too.
  const struct {
    long double value;
    const char* text;
  } cases[] = {{123456789012345678.0L, "123456789012345678"}, {-0.25L, "-0.25"}, {12.5L, "12.5"},
               // An UNSIGNED BIGINT's values past 2^63, though the first is a double too.
               {0x1p63L, "9223372036854775808"}, {18446744073709551615.0L, "18446744073709551615"}};
  for (const auto& c : cases) {
    Area area(1);
    area.sqlda->UpdateBigDecimal(0, c.value);
    EXPECT_EQ(area.Var(0).sqltype, DT_VARCHAR + 1) << c.text;
    EXPECT_EQ(area.sqlda->GetString(0), c.text);
  }
}

// The message of the refusal action raises; "read" when it gives a value.
template <class F>
std::string Refusal(F action) {
  // Just EZSQLException is turned into text. An exception of another type leaves through here and
  // fails the test, so a comparison with the result checks the kind of error as well as its words.
  try {
    action();
  } catch (const EZSQLException& e) {
    return e.Message();
  }
  return "read";
}

// A value longer than a variable carries is refused by the parameter's
// number (a parameter area names none), and nothing is left behind.
TEST(ASASQLDA, SetTextsAndBytesByLength) {
  struct Case {
    // The sizes sit on both sides of each limit: 255 is the last short value and 256 the first
    // long one. 65519 is the last that fits, because with the 16-byte header it makes 65535, the
    // most a 16-bit length can state.
    std::size_t size;
    std::int16_t type;  // 0: refused
  } cases[] = {{0, DT_VARCHAR + 1}, {255, DT_VARCHAR + 1}, {256, DT_LONGVARCHAR + 1},
               {65519, DT_LONGVARCHAR + 1}, {65520, 0}, {70000, 0}};
  for (const Case& c : cases) {
    // A fresh area for each size is what makes the IsAssigned check below meaningful: no earlier
    // setter can have left a buffer in it.
    Area area(1);
    const AnsiString text(c.size, 'x');
    if (!c.type) {
      const std::string refused = "Parameter 1: A value of " + std::to_string(c.size) +
                                  " bytes is longer than the 65519 bytes a variable carries";
      EXPECT_EQ(Refusal([&] { area.sqlda->UpdateString(0, text); }), refused);
      EXPECT_EQ(Refusal([&] { area.sqlda->UpdateBytes(0, TByteDynArray(c.size, 1)); }), refused);
      // The stream is sized but not filled, as its length alone must bring the refusal. Text,
      // bytes and stream have to give the same message.
      TMemoryStream stream;
      stream.SetSize(static_cast<std::int64_t>(c.size));
      EXPECT_EQ(Refusal([&] { area.sqlda->WriteBlob(0, &stream); }), refused);
      EXPECT_FALSE(area.sqlda->IsAssigned(0)) << "a refused value leaves nothing behind";
      continue;
    }
    area.sqlda->UpdateString(0, text);
    EXPECT_EQ(area.Var(0).sqltype, c.type) << c.size;
    EXPECT_EQ(area.sqlda->IsNull(0), false);
    // The bytes are written over the text just read, so this also shows that a setter replaces the
    // type and the buffer of the one before it.
    if (c.type == DT_VARCHAR + 1) {
      EXPECT_EQ(area.sqlda->GetString(0), text);
      area.sqlda->UpdateBytes(0, TByteDynArray(c.size, 7));
      EXPECT_EQ(area.Var(0).sqltype, DT_BINARY + 1);
      EXPECT_EQ(area.sqlda->GetBytes(0), TByteDynArray(c.size, 7));
      continue;
    }
    // Equal stored and untruncated lengths mark the value as whole in the buffer. The variable's
    // own length counts the 16-byte header as well, so 256 bytes of text make 272.
    const auto* header = static_cast<LONGVARCHAR*>(area.Var(0).sqldata);
    EXPECT_EQ(header->stored_len, c.size);
    EXPECT_EQ(header->untrunc_len, c.size);
    EXPECT_EQ(area.Var(0).sqllen, c.size + 16);
    // A value a setter filled is read back from the buffer, not the cursor.
    EXPECT_EQ(area.sqlda->ReadBlobToString(0), text);
    TMemoryStream stream;
    // Writing leaves the stream at its end, and it is passed on without a rewind. WriteBlob must
    // take it from the start all the same, or the size read back below would be too small, and it
    // leaves the position at 0.
    stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
    area.sqlda->WriteBlob(0, &stream);
    EXPECT_EQ(area.Var(0).sqltype, DT_LONGBINARY + 1);
    EXPECT_EQ(stream.Position(), 0);
    EXPECT_EQ(area.sqlda->ReadBlobToMem(0).size(), c.size);
  }
}

// The column name is fixed, so a test that compares with this text must first name its variable v.
std::string NotHeld(const std::string& value, const char* what) {
  return "The value '" + value + "' of column v is not " + what + " that a field can hold";
}

// A setter refuses a value its client type lacks, by value and column (a
// parameter by its number); a getter refuses one its result type cannot
// hold, by value and column.
TEST(ASASQLDA, RangeErrors) {
  // No name is set in this area, so the message counts from 1 and index 0 becomes parameter 1.
  Area parameters(1);
  EXPECT_EQ(Refusal([&] { parameters.sqlda->UpdateByte(0, -1); }),
            "Parameter 1: The number -1 is beyond the range of a tinyint");
  // The first element, 255, fits a byte and the second, 300, does not. The array must be refused
  // as a whole, with the variable still unassigned afterwards.
  Variant wide = VarArrayCreate(0, 1, varVariant);
  VarArrayPut(wide, Variant(255), 0);
  VarArrayPut(wide, Variant(300), 1);
  EXPECT_EQ(Refusal([&] { parameters.sqlda->UpdateValue(0, wide); }),
            "Parameter 1: The number 300 is beyond the range of a byte");
  EXPECT_FALSE(parameters.sqlda->IsAssigned(0));

  Area area(1);
  // The length of a name counts its closing zero, so "v" has length 2. With a name present, the
  // refusals speak of the column and no longer of a parameter number.
  area.Var(0).sqlname = {2, "v"};
  for (int beyond : {-1, 256})
    EXPECT_EQ(Refusal([&] { area.sqlda->UpdateByte(0, beyond); }),
              "Column v: The number " + std::to_string(beyond) + " is beyond the range of a tinyint");
  // The client's tinyint is unsigned and takes 200, but GetByte answers a signed 8-bit value that
  // ends at 127. The same buffer therefore reads through GetShort and is refused by GetByte.
  area.sqlda->UpdateByte(0, 200);
  EXPECT_EQ(area.Var(0).sqltype, DT_TINYINT + 1);
  EXPECT_EQ(area.sqlda->GetShort(0), 200);
  EXPECT_EQ(Refusal([&] { area.sqlda->GetByte(0); }), NotHeld("200", "an 8-bit integer"));

  // SetFieldType has to come before the copy, since it provides the buffer that is written to. The
  // raw copy puts in an unsigned 40000, which is above the 32767 of GetShort but well within
  // GetInt.
  area.sqlda->SetFieldType(0, DT_UNSSMALLINT, 2, true);
  const std::uint16_t big = 40000;
  std::memcpy(area.Var(0).sqldata, &big, 2);
  EXPECT_EQ(Refusal([&] { area.sqlda->GetShort(0); }), NotHeld("40000", "a 16-bit integer"));
  EXPECT_EQ(area.sqlda->GetInt(0), 40000);

  // The same step one size up: 3000000000 fits 32 unsigned bits but exceeds 2147483647, so GetInt
  // refuses it and GetLong reads it.
  area.sqlda->SetFieldType(0, DT_UNSINT, 4, true);
  const std::uint32_t huge = 3000000000u;
  std::memcpy(area.Var(0).sqldata, &huge, 4);
  EXPECT_EQ(Refusal([&] { area.sqlda->GetInt(0); }), NotHeld("3000000000", "a 32-bit integer"));
  EXPECT_EQ(area.sqlda->GetLong(0), 3000000000LL);

  // The second value is 2^63, one above the largest 64-bit integer. That largest integer has no
  // double of its own and rounds to 2^63, so a range check that compares doubles with "not greater
  // than the maximum" would let this value through.
  for (double beyond : {1e30, 9223372036854775808.0}) {
    area.sqlda->UpdateDouble(0, beyond);
    EXPECT_EQ(Refusal([&] { area.sqlda->GetLong(0); }),
              NotHeld(FloatToSqlStr(beyond).c_str(), "a 64-bit integer"));
  }
  area.sqlda->UpdateDouble(0, -2.0);
  EXPECT_EQ(area.sqlda->GetInt(0), -2);
}

// A text's number (how a decimal's or an UNSIGNED BIGINT's digits come) reads
// exactly, or is refused by value and column, never with a bare conversion
// error.
TEST(ASASQLDA, TextsAreReadAsNumbersExactlyOrRefusedByName) {
  Area area(1);
  area.Var(0).sqlname = {2, "v"};
  // The three readers return text, whatever the getter's own type, so one table can hold both the
  // values read and the refusals. They are named objects because the table keeps references to
  // them.
  const std::function<std::string()> getLong = [&] { return std::to_string(area.sqlda->GetLong(0)); };
  const std::function<std::string()> getDouble = [&] {
    return std::string(FloatToSqlStr(area.sqlda->GetDouble(0)).c_str());
  };
  const std::function<std::string()> getExtended = [&] {
    return std::string(ExtendedToSqlStr(area.sqlda->GetBigDecimal(0)).c_str());
  };
  // "12.00" is whole despite its point, and 9223372036854775808 is one past the 64-bit maximum.
  // "1e-400" lies below the smallest double and would otherwise turn into 0. The last text is 2^64
  // - 1, which a double would round up to 18446744073709551616, hence the extended getter.
  const struct {
    const char* text;
    const std::function<std::string()>& get;
    std::string expected;
  } cases[] = {
      {"12.00", getLong, "12"},
      {"-9223372036854775808", getLong, "-9223372036854775808"},
      {"12.5", getLong, NotHeld("12.5", "a 64-bit integer")},
      {"9223372036854775808", getLong, NotHeld("9223372036854775808", "a 64-bit integer")},
      {"12abc", getLong, NotHeld("12abc", "a 64-bit integer")},
      {"2.5", getDouble, "2.5"},
      {"12abc", getDouble, NotHeld("12abc", "a number")},
      {"1e-400", getDouble, NotHeld("1e-400", "a number")},
      {"18446744073709551615", getExtended, "18446744073709551615"},
  };
  for (const auto& c : cases) {
    area.sqlda->UpdateString(0, c.text);
    std::string read;
    // A refusal becomes the text that is compared, so a value read where a refusal is due, or the
    // reverse, shows up as a plain mismatch.
    try {
      read = c.get();
    } catch (const EZSQLException& e) {
      read = e.Message();
    }
    EXPECT_EQ(read, c.expected) << c.text;
  }
}

// A fraction is refused by name by every whole-number getter, never cut;
// the first whole number beyond a getter on either side is refused.
TEST(ASASQLDA, WholeNumberGettersRefuseAFractionAndTheFirstValueBeyondThem) {
  Area area(1);
  area.Var(0).sqlname = {2, "v"};
  // Cutting these would give -2, 0 and 2, each of which fits every getter below, so a range check
  // alone would not notice the loss. The message is the same for all five getters and names no
  // width.
  for (double fraction : {-2.9, 0.5, 2.5}) {
    area.sqlda->UpdateDouble(0, fraction);
    const std::string named = "The value '" + std::string(FloatToSqlStr(fraction).c_str()) +
                              "' of column v is not a whole number that a field can hold";
    for (const auto& read : std::vector<std::function<void()>>{
             [&] { area.sqlda->GetByte(0); }, [&] { area.sqlda->GetShort(0); }, [&] { area.sqlda->GetInt(0); },
             [&] { area.sqlda->GetLong(0); }, [&] { area.sqlda->GetBoolean(0); }}) {
      try {
        read();
        ADD_FAILURE() << fraction << " read";
      } catch (const EZSQLException& e) {
        EXPECT_EQ(e.Message(), named);
      }
    }
  }
  // The getters differ in result type; widening each to 64 bits lets one table hold them and one
  // comparison check them.
  const auto byte = [](TZASASQLDA& a) -> std::int64_t { return a.GetByte(0); };
  const auto shortInt = [](TZASASQLDA& a) -> std::int64_t { return a.GetShort(0); };
  const auto integer = [](TZASASQLDA& a) -> std::int64_t { return a.GetInt(0); };
  // Each limit stands beside the first value past it, on both sides: 127 and 128, -128 and -129,
  // and so on for 16 and 32 bits.
  const struct {
    std::int64_t Value;
    std::function<std::int64_t(TZASASQLDA&)> Get;
    const char* Refused;  // what the getter wants, when it refuses the value
  } cases[] = {
      {127, byte, nullptr},
      {-128, byte, nullptr},
      {128, byte, "an 8-bit integer"},
      {-129, byte, "an 8-bit integer"},
      {32767, shortInt, nullptr},
      {-32768, shortInt, nullptr},
      {32768, shortInt, "a 16-bit integer"},
      {-32769, shortInt, "a 16-bit integer"},
      {2147483647, integer, nullptr},
      {-2147483648LL, integer, nullptr},
      {2147483648LL, integer, "a 32-bit integer"},
      {-2147483649LL, integer, "a 32-bit integer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value);
    // Every value goes in as a 64-bit integer, so the setter takes all of them and a refusal can
    // come from the getter alone.
    area.sqlda->UpdateLong(0, c.Value);
    if (!c.Refused)
      EXPECT_EQ(c.Get(*area.sqlda), c.Value);
    else
      EXPECT_EQ(Refusal([&] { c.Get(*area.sqlda); }), NotHeld(std::to_string(c.Value), c.Refused));
  }
}

// 1e300 is far above the largest float, about 3.4e38, and would become infinity; -1e-300 is far
// below the smallest one and would become a zero. Both are refused, while 0.5, exact in both
// types, is read.
TEST(ASASQLDA, GetFloatRefusesADoubleBeyondAFloatOrTooSmallForOne) {
  Area area(1);
  area.Var(0).sqlname = {2, "v"};
  for (double value : {1e300, -1e-300}) {
    area.sqlda->UpdateDouble(0, value);
    try {
      // The failure is recorded after its message has been put together. When GetFloat throws
      // inside that message, nothing is recorded and the catch checks the refusal; when it
      // returns, the test fails and shows the value.
      ADD_FAILURE() << "read as " << area.sqlda->GetFloat(0);
    } catch (const EZSQLException& e) {
      EXPECT_EQ(e.Message(), "The value '" + std::string(FloatToSqlStr(value).c_str()) +
                                 "' of column v is not a float that a field can hold");
    }
  }
  area.sqlda->UpdateDouble(0, 0.5);
  EXPECT_EQ(area.sqlda->GetFloat(0), 0.5f);
}

TEST(ASASQLDA, GettersConvert) {
  Area area(1);
  // A text is a flag only when it is 0 or 1: any other is refused by name.
  area.Var(0).sqlname = {2, "b"};
  // An expected -1 stands for a refusal. A text that is read must then fail the check that
  // expected is at least 0, and a text that is refused must fail the opposite check in the handler
  // if it was a valid flag.
  const std::pair<const char*, int> booleans[] = {{"1", 1}, {"0", 0}, {"2", -1}, {"-1", -1}, {"0.5", -1}, {"yes", -1}};
  for (const auto& [text, expected] : booleans) {
    area.sqlda->UpdateString(0, text);
    try {
      EXPECT_EQ(area.sqlda->GetBoolean(0), expected == 1) << text;
      EXPECT_GE(expected, 0) << text << " read";
    } catch (const EZSQLException& e) {
      EXPECT_LT(expected, 0) << e.Message();
      EXPECT_EQ(e.Message(), "The value '" + std::string(text) + "' of column b is not a Boolean that a field can hold");
    }
  }
  // The same text reads as a double but not as an integer. The refusal speaks of a 64-bit integer
  // although GetInt was called: a text is first read at that width, whichever width is asked for.
  area.sqlda->UpdateString(0, "2.5");
  EXPECT_DOUBLE_EQ(area.sqlda->GetDouble(0), 2.5);
  EXPECT_EQ(Refusal([&] { area.sqlda->GetInt(0); }),
            "The value '2.5' of column b is not a 64-bit integer that a field can hold");

  area.sqlda->UpdateBoolean(0, true);
  EXPECT_EQ(area.sqlda->GetString(0), "True");
  area.sqlda->UpdateBoolean(0, false);
  EXPECT_EQ(area.sqlda->GetString(0), "False");
  area.sqlda->UpdateDouble(0, 0.25);
  EXPECT_EQ(area.sqlda->GetString(0), "0.25");
  area.sqlda->UpdateLong(0, -1234567890123LL);
  EXPECT_EQ(area.sqlda->GetString(0), "-1234567890123");

  // A TDateTime counts days, with the time of day as a fraction, so date and time simply add up.
  // The tolerance of 1e-9 days below is about 86 microseconds.
  const TDateTime stamp = EncodeDate(2024, 2, 29) + EncodeTime(13, 45, 6, 789);
  area.sqlda->UpdateTimestamp(0, stamp);
  EXPECT_EQ(area.sqlda->GetString(0), "2024-02-29 13:45:06.789");
  EXPECT_NEAR(area.sqlda->GetTimestamp(0), stamp, 1e-9);
  EXPECT_EQ(area.sqlda->GetDate(0), EncodeDate(2024, 2, 29));
  EXPECT_EQ(area.sqlda->GetFieldSqlType(0), stTimestamp);
  // Microseconds, and the last one of a day, stay as they are.
  const TDateTime lastMicro = EncodeDate(1999, 12, 31) + 86399.999999 / 86400;
  // One microsecond before midnight is where rounding up would move the value to the next day and
  // year. The tolerance tightens to 1e-11 days, under one microsecond, so a lost last digit would
  // show.
  area.sqlda->UpdateTimestamp(0, lastMicro);
  EXPECT_EQ(area.sqlda->GetString(0), "1999-12-31 23:59:59.999999");
  EXPECT_NEAR(area.sqlda->GetTimestamp(0), lastMicro, 1e-11);
  area.sqlda->UpdateTime(0, 0.5 + 0.000123 / 86400);
  EXPECT_EQ(area.sqlda->GetString(0), "12:00:00.000123");
  // The same stamp, time of day included, is given to the date and the time setter; the text of
  // the date shows that its time part is dropped.
  area.sqlda->UpdateDate(0, stamp);
  EXPECT_EQ(area.sqlda->GetString(0), "2024-02-29");
  EXPECT_EQ(area.sqlda->GetFieldSqlType(0), stDate);
  area.sqlda->UpdateTime(0, stamp);
  EXPECT_EQ(area.sqlda->GetFieldSqlType(0), stTime);

  // A type without the conversion names the field and its client type.
  area.Var(0).sqlname = {4, "abc"};
  // An integer has no reading as a moment, so the getter reports the conversion itself, not a
  // value out of range, and the error carries the code -1.
  area.sqlda->UpdateInt(0, 5);
  try {
    area.sqlda->GetTimestamp(0);
    FAIL();
  } catch (const EZSQLException& e) {
    EXPECT_STREQ(e.what(), "SQL Error: Conversion error for field \"abc\" to SQLType \"DT_INT\"");
    EXPECT_EQ(e.ErrorCode(), -1);
  }

  // On NULL the getters answer an empty result of their type and do not raise. A 0 or an empty
  // text is therefore ambiguous, and a caller who must know has to ask IsNull.
  area.sqlda->UpdateNull(0, true);
  EXPECT_TRUE(area.sqlda->IsNull(0));
  EXPECT_TRUE(VarIsEmpty(area.sqlda->GetValue(0)));
  EXPECT_EQ(area.sqlda->GetInt(0), 0);
  EXPECT_EQ(area.sqlda->GetString(0), "");
  EXPECT_EQ(area.sqlda->GetPChar(0), nullptr);
}

// The type that comes back follows the client type the value travelled in, not the variant that
// was given: a varSingle goes as DT_FLOAT and returns as varDouble, while the other types here
// return as they were.
TEST(ASASQLDA, VariantsTravelInTheirOwnClientTypes) {
  Area area(1);
  struct Case {
    Variant value;
    std::int16_t type;
    TVarType back;
  } cases[] = {
      {Variant::OfInteger(varSmallint, -5), DT_SMALLINT + 1, varSmallint},
      {Variant(42), DT_INT + 1, varInteger},
      {Variant::OfFloat(varSingle, 1.5), DT_FLOAT + 1, varDouble},
      {Variant(2.25), DT_DOUBLE + 1, varDouble},
      {Variant::OfFloat(varDate, EncodeDate(2020, 1, 2)), DT_TIMESTAMP_STRUCT + 1, varDate},
      {Variant(AnsiString("text")), DT_VARCHAR + 1, varString},
      {Variant(true), DT_BIT + 1, varBoolean},
      {Variant::OfInteger(varByte, 9), DT_TINYINT + 1, varByte},
  };
  for (const Case& c : cases) {
    area.sqlda->UpdateValue(0, c.value);
    EXPECT_EQ(area.Var(0).sqltype, c.type) << c.value.Type();
    const Variant back = area.sqlda->GetValue(0);
    EXPECT_EQ(back.Type(), c.back) << c.value.Type();
    if (c.back == varString)
      EXPECT_EQ(back.AsString(), c.value.AsString());
    else if (c.back == varBoolean)
      EXPECT_EQ(back.AsBoolean(), c.value.AsBoolean());
    else
      EXPECT_DOUBLE_EQ(back.AsFloat(), c.value.AsFloat()) << c.value.Type();
  }
  // An array of bytes, unlike the array of variants in the range test, has varByte elements; its
  // bounds 0 to 2 hold 1, 2 and 3, and it travels as binary data.
  Variant bytes = VarArrayCreate(0, 2, varByte);
  for (int i = 0; i < 3; ++i) VarArrayPut(bytes, Variant(i + 1), i);
  area.sqlda->UpdateValue(0, bytes);
  EXPECT_EQ(area.sqlda->GetBytes(0), (TByteDynArray{1, 2, 3}));
  area.sqlda->UpdateValue(0, Null());
  EXPECT_TRUE(area.sqlda->IsNull(0));
  EXPECT_THROW(area.sqlda->UpdateValue(0, Variant::OfInteger(varInt64, 1)), EZSQLException);

  // At 300 characters the text is stored as a long value, and GetValue then answers an array of
  // bytes with bounds 0 to 299, not a string.
  area.sqlda->UpdateString(0, AnsiString(300, 'q'));
  const Variant blob = area.sqlda->GetValue(0);
  EXPECT_EQ(VarArrayHighBound(blob, 1), 299);
  EXPECT_EQ(VarArrayGet(blob, 299).AsInteger(), 'q');
}

TEST(ASASQLDA, NamesAndChecks) {
  Area area(2);
  // The lengths again count the closing zero. The lookup ignores letter case, so "name" finds
  // "NAME", but it wants the whole name: "NAM" is not found.
  area.Var(0).sqlname = {3, "ID"};
  area.Var(1).sqlname = {5, "NAME"};
  EXPECT_EQ(area.sqlda->GetFieldName(0), "ID");
  EXPECT_EQ(area.sqlda->GetFieldIndex("name"), 1);
  EXPECT_THROW(area.sqlda->GetFieldIndex("NAM"), EZSQLException);
  try {
    area.sqlda->GetFieldIndex("other");
  } catch (const EZSQLException& e) {
    EXPECT_STREQ(e.what(), "SQL Error: Field \"other\" was not found");
  }
  // Misuse by the caller raises EAssertionFailed, apart from the EZSQLException of a bad value.
  // Index 2 is past the two variables in use, and after FreeSQLDA the count is 0, so even index 0
  // is refused.
  EXPECT_THROW(area.sqlda->IsNullable(2), EAssertionFailed);
  EXPECT_THROW(area.sqlda->GetInt(0), EAssertionFailed);  // no buffer yet
  area.sqlda->FreeSQLDA();
  EXPECT_EQ(area.sqlda->GetFieldCount(), 0);
  EXPECT_THROW(area.sqlda->IsNull(0), EAssertionFailed);
}

TEST(ASASQLDA, FetchedColumnsAndLongValuesThroughTheCursor) {
  // The row holds 70000 capitals repeating from A to Z, and 300 small letters repeating from a to
  // g. The second text is longer than its declared 256, which SQLite does not enforce.
  // VARCHAR(255) and VARCHAR(256) stand on either side of the limit between short and long texts.
  const std::string database = asa_test::MakeDatabase(
      "CREATE TABLE t (big BLOB, short_text VARCHAR(255), long_text VARCHAR(256), day DATE);"
      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 69999)"
      " INSERT INTO t SELECT (SELECT group_concat(char(65 + i % 26), '') FROM n),"
      " 'short', (SELECT group_concat(char(97 + i % 7), '') FROM n WHERE i < 300), '2023-07-14';");
  Ref<TZASAConnection> connection = asa_test::Connection(database);
  connection->Open();
  Ref<IZASAPlainDriver> plainDriver = connection->GetPlainDriver();
  SQLCA* handle = connection->GetDBHandle();
  const AnsiString cursor = RandomString(12);
  auto sqlda = MakeRef<TZASASQLDA>(plainDriver, handle, cursor, 20);
  // The describe fills in this statement number; the open and the final drop refer to the
  // statement by it.
  short number = 0;
  plainDriver->dbpp_prepare_describe(handle, nullptr, &number, "SELECT * FROM t", sqlda->GetData(), kDescribeResult,
                                     0);
  CheckASAError(plainDriver.get(), handle, lcExecute, "");
  // InitFields works on the types the describe has just written, and it must run before the fetch,
  // which stores the row in the buffers made here.
  sqlda->InitFields();
  ASSERT_EQ(sqlda->GetFieldCount(), 4);
  EXPECT_EQ(sqlda->GetFieldSqlType(0), stBinaryStream);
  EXPECT_TRUE(sqlda->IsBlob(0));
  EXPECT_EQ(sqlda->GetFieldSqlType(1), stString);
  EXPECT_EQ(sqlda->GetFieldSqlType(2), stAsciiStream);
  EXPECT_EQ(sqlda->GetFieldSqlType(3), stDate);
  EXPECT_EQ(sqlda->GetFieldName(3), "day");

  plainDriver->dbpp_open(handle, cursor.c_str(), nullptr, &number, nullptr, 20, 0, 0x22);
  plainDriver->dbpp_fetch(handle, cursor.c_str(), 1, 1, sqlda->GetData(), kFetchTrailing, 0);
  CheckASAError(plainDriver.get(), handle, lcOther, "");
  EXPECT_EQ(sqlda->GetString(1), "short");
  EXPECT_EQ(sqlda->GetDate(3), EncodeDate(2023, 7, 14));

  // Clearing the record here leaves the open and fetch out of it, so the list below shows exactly
  // the calls of one long read. Columns count from 1 there, so index 0 appears as 1.
  dblib_probe::Reset();
  const TByteDynArray big = sqlda->ReadBlobToMem(0);
  EXPECT_EQ(CallsOf("dbpp_get_data"),
            (std::vector<std::string>{cursor + " 1 0 0", cursor + " 1 32700 0", cursor + " 1 65400 0"}));
  // The pieces start at 0, 32700 and 65400, so the last one brings 4600 bytes. As 32700 is not a
  // multiple of 26, a piece put in the wrong place would shift the letters, and the samples taken
  // 6997 bytes apart would catch it.
  ASSERT_EQ(big.size(), 70000u);
  for (std::size_t i = 0; i < big.size(); i += 6997) ASSERT_EQ(big[i], 'A' + i % 26) << i;
  EXPECT_EQ(big.back(), 'A' + 69999 % 26);

  dblib_probe::Reset();
  // GetString reads a long text through the cursor as well; 300 bytes need a single piece. The
  // eighth letter is an a again because the pattern repeats after 7.
  const AnsiString text = sqlda->GetString(2);
  ASSERT_EQ(text.size(), 300u);
  EXPECT_EQ(text.substr(0, 8), "abcdefga");
  EXPECT_EQ(CallsOf("dbpp_get_data"), (std::vector<std::string>{cursor + " 3 0 0"}));

  // A client that ends a piece early leaves the value incomplete: an error,
  // never a short value taken for the whole.
  dblib_probe::Inject("dbpp_get_data", {-1, "lost"});
  EXPECT_THROW(sqlda->ReadBlobToMem(0), EZSQLException);

  // Closing goes from the inside out: the cursor first, then the statement it was opened on, then
  // the connection both belong to.
  plainDriver->dbpp_close(handle, cursor.c_str());
  plainDriver->dbpp_dropstmt(handle, nullptr, nullptr, &number);
  connection->Close();
}

}  // namespace

namespace {

// A client that keeps calling every piece truncated, however much it gave.
class EndlessPieces : public TZASA9PlainDriver {
public:
  // It writes no data and sets just the indicator, where a positive value means truncated. A
  // reader that trusted the indicator alone would keep asking without end.
  void dbpp_get_data(SQLCA*, const char*, short, int, SQLDA* descriptor) override {
    ++calls;
    *descriptor->sqlvar[0].sqlind = 1;
  }
  int calls = 0;
};

TEST(ASASQLDA, LongReadEndsWhenNothingRemainsToAskFor) {
  // The variable keeps the derived type so that the count of calls can be read at the end; the
  // descriptor area gets the same object through the interface.
  auto plainDriver = MakeRef<EndlessPieces>();
  plainDriver->Initialize();
  SQLCA sqlca{};
  auto sqlda = MakeRef<TZASASQLDA>(Ref<IZASAPlainDriver>(plainDriver), &sqlca, "cur", 1);
  sqlda->GetData()->sqld = 1;
  sqlda->SetFieldType(0, DT_LONGBINARY, 0, false);
  // The total length is set by hand, in place of a fetch. With 40000 bytes to read, pieces of
  // 32700 and 7300 make two calls, after which nothing remains, whatever the indicator says.
  static_cast<LONGVARCHAR*>(sqlda->GetData()->sqlvar[0].sqldata)->untrunc_len = 40000;
  EXPECT_EQ(sqlda->ReadBlobToMem(0).size(), 40000u);
  EXPECT_EQ(plainDriver->calls, 2);
}

}  // namespace
