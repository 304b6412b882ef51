// Typed values read from the column texts of text-protocol libraries: a
// reader given the length the library measured must read exactly what the
// reader that scans for the text's end reads.
#include "sql/core/dbc/column_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/rtl/exceptions.h"
#include "sql/core/sysutils.h"

namespace {

TEST(ColumnText, NumbersReadTheSameWithTheLengthKnown) {
  // Texts as libraries hand them out: the length given, a zero byte after.
  const std::string texts[] = {
      "42", "-17", " +7", "+", "", "abc", "12x", "1.5", "1.5e3", "-0", "2147483647", "2147483648",
      "-9223372036854775808", "9223372036854775808", std::string("12\0x", 4), std::string(" \0 5", 4),
      "0.1", "142857.14285714287", "1e400", "nan", " 3.25", "3,25",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(testing::PrintToString(text));
    const char* c = text.c_str();
    EXPECT_EQ(ColumnIntegerOrZero<int>(c, text.size()), ColumnIntegerOrZero<int>(c));
    EXPECT_EQ(ColumnIntegerOrZero<std::int64_t>(c, text.size()), ColumnIntegerOrZero<std::int64_t>(c));
    const long double withLength = ColumnFloatOrZero(c, text.size()), scanned = ColumnFloatOrZero(c);
    if (scanned == scanned) {
      EXPECT_EQ(withLength, scanned);
    } else {
      EXPECT_NE(withLength, withLength);  // both not a number
    }
  }
  EXPECT_EQ(ColumnIntegerOrZero<int>(std::string("12\0x", 4).c_str(), 4), 12);
  EXPECT_EQ(ColumnIntegerOrZero<int>("2147483648", 10), 0);
}

// Short runs of digits take a quicker way than other texts; each width must
// still read them, and refuse those beyond it, as the general reader does.
template <typename T>
void ExpectDigitsReadAsTheGeneralReader(const std::string& text) {
  T general = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), general);
  const bool read = error == std::errc() && (end == text.data() + text.size() || *end == '\0');
  T value = 0;
  EXPECT_EQ(ParseColumnInteger(text.c_str(), text.size(), value), read) << sizeof(T) * 8 << " bits";
  if (read) {
    EXPECT_EQ(value, general) << sizeof(T) * 8 << " bits";
  }
}

TEST(ColumnText, ShortDigitRunsReadAsTheGeneralReaderDoes) {
  const std::string texts[] = {"0", "9", "007", "99", "127", "128", "255", "256", "32767", "32768", "65535",
                               "65536", "123456789", "999999999", "1000000000", "2147483647", "4294967296",
                               std::string("19\0", 3), "1 ", "-9", "9x"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(testing::PrintToString(text));
    ExpectDigitsReadAsTheGeneralReader<std::int8_t>(text);
    ExpectDigitsReadAsTheGeneralReader<std::uint8_t>(text);
    ExpectDigitsReadAsTheGeneralReader<std::int16_t>(text);
    ExpectDigitsReadAsTheGeneralReader<std::uint16_t>(text);
    ExpectDigitsReadAsTheGeneralReader<int>(text);
    ExpectDigitsReadAsTheGeneralReader<std::int64_t>(text);
  }
}

TEST(ColumnText, EveryWidthOfDigitsWithAnyCharacterAnywhereReadsAsTheGeneralReaderDoes) {
  // The digits are read several at a time: a character just outside '0'..'9'
  // at any place of any width must still send the text to the general reader.
  const char others[] = {'/', ':', ' ', '+', '-', '\0', '\xB0', 'y'};
  const auto expectAsGeneral = [](const std::string& text) {
    SCOPED_TRACE(testing::PrintToString(text));
    int general = -1, value = -1;
    std::int16_t generalShort = -1, valueShort = -1;
    EXPECT_EQ(ParseColumnInteger(text.c_str(), text.size(), value),
              ParseColumnIntegerText(text.c_str(), text.size(), general));
    EXPECT_EQ(value, general);
    EXPECT_EQ(ParseColumnInteger(text.c_str(), text.size(), valueShort),
              ParseColumnIntegerText(text.c_str(), text.size(), generalShort));
    EXPECT_EQ(valueShort, generalShort);
  };
  for (std::size_t width = 1; width <= 10; ++width) {
    const std::string digits = std::string("9876543210").substr(0, width);
    expectAsGeneral(digits);
    expectAsGeneral(std::string(width, '0'));
    for (std::size_t at = 0; at < width; ++at)
      for (char other : others) {
        std::string text = digits;
        text[at] = other;
        expectAsGeneral(text);
      }
  }
}

// A decimal is a whole number only when every digit of its fraction is zero,
// however deep the first other digit lies; a flag reads such a text alike.
TEST(ColumnText, AWholeNumberHasOnlyZerosInItsFraction) {
  const struct {
    const char* text;
    bool whole;
    long long value;
  } kCases[] = {
      {"12.05", false, 0},      {"12.005", false, 0}, {"12.000001", false, 0}, {"0.01", false, 0},
      {"-12.000000", true, -12}, {"70000.00", true, 70000}, {"0.000", true, 0},   {".0", false, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    long long value = 0;
    EXPECT_EQ(TryColumnWholeNumber(c.text, std::strlen(c.text), value), c.whole);
    if (c.whole) {
      EXPECT_EQ(value, c.value);
    }
    bool flag = false;
    EXPECT_EQ(TryColumnFlag(c.text, std::strlen(c.text), flag), c.whole);
    if (c.whole) {
      EXPECT_EQ(flag, c.value != 0);
    }
  }
}

// A moment or date text reads as the value it names, to the microsecond, or
// not at all: never as null, a neighbouring day or a rounded fraction.
TEST(ColumnText, MomentsReadExactlyOrNotAtAll) {
  const struct {
    const char* text;
    const char* moment;  // as SqlTimestampText writes the value read; nullptr: not held
  } cases[] = {
      {"1899-12-31 12:00:00", "1899-12-31 12:00:00"},
      {"1899-12-29 06:00:00", "1899-12-29 06:00:00"},  // before day 0 the time counts toward zero
      {"1899-12-30", "1899-12-30 00:00:00"},          // day 0 is a date like any other
      {"2024-03-01 10:11:12.123456", "2024-03-01 10:11:12.123456"},
      {"9999-12-31 23:00:00", "9999-12-31 23:00:00"},
      {"9999-12-31 23:59:59.5", "9999-12-31 23:59:59.5"},
      {"0001-01-01 00:00:00.5", "0001-01-01 00:00:00.5"},
      {"20070305123015", "2007-03-05 12:30:15"},  // the compact form of old servers
      {"0000-00-00", nullptr},
      {"0000-00-00 00:00:00", nullptr},
      {"00000000000000", nullptr},
      {"2024-02-00", nullptr},
      {"2024-00-10 10:00:00", nullptr},
      {"0000-05-05", nullptr},
      {"2024-02-30", nullptr},
      {"0001-12-31 23:59:59.999999", nullptr},  // the double rounds it to midnight
      {"9999-12-31 23:59:59.999999", nullptr},  // and this one into year 10000
      {"9999-12-31 23:59:59.000005", nullptr},  // a step of the double is 40 microseconds here
      {"0001-01-01 00:00:00.000001", nullptr},  // and 10 here
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TDateTime value = 0;
    const bool held = TryColumnTimestamp(c.text, std::strlen(c.text), value);
    ASSERT_EQ(held, c.moment != nullptr);
    if (held) {
      EXPECT_EQ(SqlTimestampText(value), c.moment);
    }
    TDateTime day = 0;
    EXPECT_EQ(TryColumnDate(c.text, std::strlen(c.text), day), held);
    if (held) {
      EXPECT_EQ(day, std::trunc(value));
    }
  }
}

TEST(ColumnText, TimeOfAMomentIsTheTimeItsTextNames) {
  EXPECT_EQ(ColumnTime("9999-12-31 23:00:00"), 23 / 24.0);
  EXPECT_EQ(SqlTimeText(ColumnTime("9999-12-31 23:59:59.000005")), "23:59:59.000005");
  EXPECT_EQ(ColumnTime("1899-12-29 06:00:00"), 0.25);
  EXPECT_EQ(ColumnTime("-838:59:59"), -(838 * 3600 + 59 * 60 + 59) / 86400.0);
}

// A whole number for a getter of so many bits: the last value it holds on
// each side reads, the first beyond it is refused by name.
TEST(ColumnText, WholeNumbersEndAtTheGettersEdges) {
  const struct {
    const char* Text;
    int Bits;
    bool Held;
  } cases[] = {
      {"127", 8, true},          {"-128", 8, true},          {"128", 8, false},          {"-129", 8, false},
      {"32767", 16, true},       {"-32768", 16, true},       {"32768", 16, false},       {"-32769", 16, false},
      {"2147483647", 32, true},  {"-2147483648", 32, true},  {"2147483648", 32, false},  {"-2147483649", 32, false},
      {"9223372036854775807", 64, true}, {"-9223372036854775808", 64, true},
      {"9223372036854775808", 64, false}, {"-9223372036854775809", 64, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    const std::size_t length = std::strlen(c.Text);
    if (c.Held) {
      EXPECT_EQ(ColumnWholeNumber(c.Text, length, "v", c.Bits), std::stoll(c.Text));
      continue;
    }
    try {
      ADD_FAILURE() << "read as " << ColumnWholeNumber(c.Text, length, "v", c.Bits);
    } catch (const Exception& e) {
      EXPECT_NE(e.Message().find(std::string("'") + c.Text + "' of column v"), AnsiString::npos) << e.Message();
    }
  }
}

}  // namespace
