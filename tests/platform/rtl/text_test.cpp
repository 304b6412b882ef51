// Windows-1250 conversion, Czech collation and casing, and the 1-based string
// helpers.
#include "platform/rtl/text.h"

#include <gtest/gtest.h>

namespace {

// UTF-8 bytes of a u8 literal (other literals compile to Windows-1250).
std::string U8(std::u8string_view s) { return std::string(s.begin(), s.end()); }

}  // namespace

TEST(CodePage, EveryByteRoundTripsThroughUtf16AndUtf8) {
  for (int b = 0; b < 256; ++b) {
    AnsiString one(1, static_cast<char>(b));
    EXPECT_EQ(WideToAnsi(AnsiToWide(one)), one) << b;
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(one)), one) << b;
  }
  AnsiString all;
  // Byte 0 comes first in the joined string, so a conversion that stopped at a zero byte would
  // return nothing instead of all 256 characters.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all);
  EXPECT_EQ(Utf8ToWide(WideToUtf8(AnsiToWide(all))), AnsiToWide(all));
}

TEST(CodePage, MapsKnownCharactersBothWays) {
  EXPECT_EQ(AnsiCharToWide(0xF8), u'ř');
  EXPECT_EQ(AnsiCharToWide(0x8A), u'Š');
  EXPECT_EQ(AnsiCharToWide(0x80), u'€');
  EXPECT_EQ(AnsiCharToWide(0x81), u'\u0081');  // undefined byte keeps its value
  EXPECT_EQ(AnsiToUtf8("\xE8"), U8(u8"č"));
}

TEST(CodePage, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  EXPECT_EQ(WideToAnsi(u"a\u4E2Db"), "a?b");
  EXPECT_EQ(WideToAnsi(u"\U0001F600"), "?");        // one character, one "?"
  // The literal is split because b is a hex digit and would otherwise be taken into the \xFF
  // escape.
  EXPECT_EQ(Utf8ToAnsi("a\xFF" "b"), "a?b");        // malformed UTF-8
  EXPECT_EQ(Utf8ToAnsi("\xC3"), "?");               // truncated sequence
  // Neither byte is accepted as part of a sequence, so each gives its own question mark.
  EXPECT_EQ(Utf8ToAnsi("\xC0\xAF"), "??");          // overlong form is refused
  // Four UTF-8 bytes become one surrogate pair, that is two UTF-16 units.
  EXPECT_EQ(Utf8ToWide("\xF0\x9F\x98\x80"), u"\U0001F600");
}

TEST(Literals, CzechSourceTextCompilesToWindows1250) {
  const AnsiString text = "vytvořena";
  // Nine letters must give nine bytes; in UTF-8 the ř alone takes two and the size would be 10.
  // ASSERT stops the test before text[5] is read from a string of the wrong length.
  ASSERT_EQ(text.size(), 9u);
  EXPECT_EQ(static_cast<unsigned char>(text[5]), 0xF8);
  EXPECT_EQ(AnsiToUtf8(text), U8(u8"vytvořena"));
}

TEST(Collation, CzechOrder) {
  // Plain byte order would fail several of these checks: it puts "ch" before "h", "A" (0x41)
  // before "a" (0x61), and "č" (0xE8) after "d" (0x64).
  EXPECT_LT(AnsiCompareStr("h", "ch"), 0);  // "ch" sorts after "h"
  EXPECT_LT(AnsiCompareStr("ch", "i"), 0);
  EXPECT_LT(AnsiCompareStr("a", "A"), 0);
  EXPECT_LT(AnsiCompareStr("c", "č"), 0);
  EXPECT_LT(AnsiCompareStr("č", "d"), 0);
  EXPECT_LT(AnsiCompareStr("r", "ř"), 0);
  EXPECT_GT(AnsiCompareStr("ř", "r"), 0);
  EXPECT_LT(WideCompareStr(u"h", u"ch"), 0);
}

TEST(Collation, OnlyIdenticalTextsCompareEqual) {
  // Unicode collation by default ignores control characters such as \x01, so the collator alone
  // could call these two equal; a difference must still be reported.
  EXPECT_NE(AnsiCompareStr("x\x01y", "xy"), 0);
  // Swapping the arguments must flip the sign, or a sort using this comparison would have no
  // consistent order.
  EXPECT_EQ(AnsiCompareStr("x\x01y", "xy"), -AnsiCompareStr("xy", "x\x01y"));
  EXPECT_NE(AnsiCompareText("x\x01y", "xy"), 0);
  EXPECT_NE(WideCompareStr(u"x\u0001y", u"xy"), 0);
  EXPECT_EQ(AnsiCompareStr("žluť", "žluť"), 0);
  // The explicit length keeps the zero byte and the "b" after it in the text; a comparison ending
  // at the zero would find the next pair equal.
  EXPECT_EQ(AnsiCompareStr(AnsiString("a\0b", 3), AnsiString("a\0b", 3)), 0);
  EXPECT_NE(AnsiCompareStr(AnsiString("a\0b", 3), "a"), 0);
}

TEST(Collation, TextComparisonIgnoresCaseOnly) {
  EXPECT_EQ(AnsiCompareText("ŠKODA", "škoda"), 0);
  EXPECT_EQ(WideCompareText(u"ŠKODA", u"škoda"), 0);
  EXPECT_LT(AnsiCompareText("H", "ch"), 0);
  // Case is ignored but accents are not: "a" and "á" remain different letters.
  EXPECT_NE(AnsiCompareText("a", "á"), 0);
  EXPECT_TRUE(AnsiSameText("Řeřicha", "ŘEŘICHA"));
  EXPECT_FALSE(AnsiSameText("rericha", "řeřicha"));
}

TEST(Casing, CzechLettersChangeCaseAndAsciiHelpersLeaveThem) {
  EXPECT_EQ(AnsiUpperCase("šíčř ďťň ůúěé ž"), "ŠÍČŘ ĎŤŇ ŮÚĚÉ Ž");
  EXPECT_EQ(AnsiLowerCase("ŠÍČŘ ĎŤŇ ŮÚĚÉ Ž"), "šíčř ďťň ůúěé ž");
  // The full upper case of ß is "SS", which would change the length of the text.
  EXPECT_EQ(AnsiUpperCase("ß\xFF"), "ß\xFF");  // no single upper-case byte: unchanged
  // UpperCase, LowerCase and SameText change or match only ASCII letters, so š and Š stay as they
  // are and count as different.
  EXPECT_EQ(UpperCase("abcš"), "ABCš");
  EXPECT_EQ(LowerCase("ABCŠ"), "abcŠ");
  // The last letter lies outside the 16-bit range, so casing has to treat its surrogate pair as
  // one character.
  EXPECT_EQ(WideUpperCase(u"šč\U00010428"), u"ŠČ\U00010400");
  EXPECT_TRUE(SameText("Table", "TABLE"));
  EXPECT_FALSE(SameText("š", "Š"));
  EXPECT_LT(CompareText("abc", "ABD"), 0);
  // With case ignored, the first text is a prefix of the second, and the shorter one sorts first.
  EXPECT_LT(CompareText("ab", "AB "), 0);
}

TEST(StringHelpers, PositionsAreOneBased) {
  EXPECT_EQ(Pos("b", "abc"), 2);
  // Since positions start at 1, 0 is free to mean "not found"; an empty search text gives 0 too.
  EXPECT_EQ(Pos("x", "abc"), 0);
  EXPECT_EQ(Pos("", "abc"), 0);
  EXPECT_EQ(Pos("a", "a"), 1);
  // Starting at 2 passes over the "a" at 1, and the result still counts from the start of the
  // whole text.
  EXPECT_EQ(PosEx("a", "abca", 2), 4);
  EXPECT_EQ(PosEx("a", "abca", 4), 4);  // the search may start at the last character
  EXPECT_EQ(PosEx("a", "abca", 5), 0);
  EXPECT_EQ(Copy("abcdef", 2, 3), "bcd");
  // A start of 0 acts as 1 and the count is not shortened, so two characters come back.
  EXPECT_EQ(Copy("abcdef", 0, 2), "ab");
  EXPECT_EQ(Copy("abcdef", 5, 100), "ef");
  EXPECT_EQ(Copy("abcdef", 7, 1), "");
  EXPECT_EQ(Copy("abcdef", 2, -1), "");
  AnsiString s = "abcdef";
  Delete(s, 2, 2);
  EXPECT_EQ(s, "adef");
  // A start past the end removes nothing.
  Delete(s, 10, 1);
  EXPECT_EQ(s, "adef");
  // The text goes in before character 2; an index past the end, as in the next call, appends.
  Insert("XY", s, 2);
  EXPECT_EQ(s, "aXYdef");
  Insert("!", s, 100);
  EXPECT_EQ(s, "aXYdef!");
}

TEST(StringHelpers, TrimRemovesBlanksAndControlCharacters) {
  EXPECT_EQ(Trim(" \t\r\nab c\x01 "), "ab c");
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a \n"), "  a");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim("\xA0x\xA0"), "\xA0x\xA0");  // no-break space is a character
}

TEST(StringHelpers, ReplaceAndQuote) {
  EXPECT_EQ(StringReplace("a.b.c", ".", "::", rfReplaceAll), "a::b::c");
  // Without rfReplaceAll only the first match is replaced.
  EXPECT_EQ(StringReplace("a.b.c", ".", "", 0), "ab.c");
  EXPECT_EQ(StringReplace("Šel ŠEL šel", "šel", "x", rfReplaceAll | rfIgnoreCase), "x x x");
  // Inserted text is not searched again; otherwise each "aa" would supply new matches without end.
  EXPECT_EQ(StringReplace("aaa", "a", "aa", rfReplaceAll), "aaaaaa");
  EXPECT_EQ(StringReplace("abc", "", "x", rfReplaceAll), "abc");
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  EXPECT_EQ(AnsiQuotedStr("a\"b", '"'), "\"a\"\"b\"");

  // Unlike the positions above, pos counts from 0. The quoted part 'it''s' is 7 characters long,
  // so pos ends at 7, on the blank after the closing quote.
  size_t pos = 0;
  EXPECT_EQ(AnsiExtractQuotedStr("'it''s' rest", pos, '\''), "it's");
  EXPECT_EQ(pos, 7u);
  pos = 0;
  EXPECT_EQ(AnsiExtractQuotedStr("'open", pos, '\''), "open");  // missing end quote
  EXPECT_EQ(pos, 5u);
  pos = 0;
  // Text that does not begin with the quote gives an empty result and leaves pos where it was.
  EXPECT_EQ(AnsiExtractQuotedStr("plain", pos, '\''), "");
  EXPECT_EQ(pos, 0u);
}
