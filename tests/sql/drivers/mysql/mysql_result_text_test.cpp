// Result texts a server sends in UTF-8: read exactly into the code page or
// into UTF-16, and a text that is no UTF-8 refused, naming its first bad
// byte, never read as a guessed character.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "sql/drivers/mysql/mysql_result_text.h"

namespace {

struct TMalformed {
  const char* what;
  std::string bytes;
  std::uint32_t firstBad;
};

const TMalformed kMalformed[] = {
    {"a lone continuation byte", "a\x80z", 0x80},
    {"a sequence cut short", "a\xE2\x82", 0xE2},
    {"a sequence cut by a character", "\xC5" "b", 0xC5},
    {"an overlong slash", "\xC0\xAF", 0xC0},
    {"an overlong three-byte form", "\xE0\x80\xAF", 0xE0},
    {"a surrogate", "\xED\xA0\x80", 0xED},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0xF4},
    {"a lead byte no UTF-8 has", "\xF8\x88\x80\x80\x80", 0xF8},
    {"a byte of Windows-1250", "\xE8", 0xE8},
};

TEST(MySQLResultText, AByteAbove0x7FIsFoundAtAnyPlaceOfAnyLength) {
  // The bytes are looked at a word at a time: each length, with the high
  // byte at each place, and the bytes just past the text high too.
  for (std::size_t length = 0; length <= 25; ++length) {
    std::string buffer(length + 8, '\x80');
    std::fill_n(buffer.begin(), length, 'a');
    const std::string_view text(buffer.data(), length);
    EXPECT_FALSE(HoldsNonAscii(text)) << length;
    for (std::size_t at = 0; at < length; ++at) {
      buffer[at] = '\x80';
      EXPECT_TRUE(HoldsNonAscii(text)) << length << " at " << at;
      buffer[at] = '\x7F';
      EXPECT_FALSE(HoldsNonAscii(text)) << length << " at " << at;
      buffer[at] = 'a';
    }
  }
}

TEST(MySQLResultText, TextThatIsNoUtf8IsRefusedAtItsFirstBadByte) {
  for (const TMalformed& c : kMalformed) {
    SCOPED_TRACE(c.what);
    AnsiString ansi;
    WideString wide;
    TUtf8Refusal refusal;
    EXPECT_FALSE(Utf8ToExactAnsi(c.bytes, ansi, refusal));
    EXPECT_TRUE(refusal.Malformed);
    EXPECT_EQ(refusal.Point, c.firstBad);
    refusal = {};
    EXPECT_FALSE(Utf8ToExactWide(c.bytes, wide, refusal));
    EXPECT_TRUE(refusal.Malformed);
    EXPECT_EQ(refusal.Point, c.firstBad);
  }
}

TEST(MySQLResultText, UnicodeTextReadsWholeOrNamesTheMissingCharacter) {
  AnsiString ansi;
  WideString wide;
  TUtf8Refusal refusal;
  // U+FFFD sent by the server is a character like any other.
  const std::string text = reinterpret_cast<const char*>(u8"Plzeň \uFFFD \U0001F600");
  ASSERT_TRUE(Utf8ToExactWide(text, wide, refusal));
  EXPECT_EQ(wide, u"Plzeň \uFFFD \U0001F600");
  ASSERT_TRUE(Utf8ToExactAnsi(reinterpret_cast<const char*>(u8"Plzeň"), ansi, refusal));
  EXPECT_EQ(ansi, "Plze\xF2");
  EXPECT_FALSE(Utf8ToExactAnsi(text, ansi, refusal));
  EXPECT_FALSE(refusal.Malformed);
  EXPECT_EQ(refusal.Point, 0xFFFDu);
  EXPECT_EQ(RefusedValueText(refusal, "v", 3),
            "The value of column v in row 3 holds the character U+FFFD, which the connection's code page cannot carry");
  EXPECT_EQ(RefusedValueText({true, 0xE8}, "v", 3), "The value of column v in row 3 holds the byte 0xE8, which is no UTF-8");
  EXPECT_EQ(RefusedNameText({true, 0x80}, 2), "The name of result column 2 holds the byte 0x80, which is no UTF-8");
}

}  // namespace
