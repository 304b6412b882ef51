// UTF-8 result texts into the ANSI code page (see mysql_result_text.h).

#include "sql/drivers/mysql/mysql_result_text.h"

#include <cstring>

#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"
#include "platform/rtl/utf8.h"

namespace {

// Decodes each character only to test it; DecodeUtf8 moves i forward itself, so the loop has no
// step. An empty text passes.
bool IsUtf8(std::string_view text) {
  char32_t point = 0;
  for (std::size_t i = 0; i < text.size();)
    if (!DecodeUtf8(text, i, point)) return false;
  return true;
}

}  // namespace

bool HoldsNonAscii(std::string_view text) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  const std::size_t size = text.size();
  const char* data = text.data();
  const auto wordAt = [data](std::size_t i) {
    std::uint64_t word;
    // memcpy allows a read at any offset, and byte order is irrelevant because the mask tests the
    // same bit in each byte.
    std::memcpy(&word, data + i, sizeof word);
    return word;
  };
  // For 20 bytes the loop reads words at 0 and 8, then the return reads the one at 12; no read
  // passes the end.
  if (size >= 8) {
    // The last word ends with the text, overlapping the one before it.
    for (std::size_t i = 0; i + 8 < size; i += 8)
      if (wordAt(i) & kHigh) return true;
    return (wordAt(size - 8) & kHigh) != 0;
  }
  unsigned char bytes = 0;
  for (std::size_t i = 0; i < size; ++i) bytes |= static_cast<unsigned char>(data[i]);
  return bytes >= 0x80;
}

bool Utf8ToExactAnsi(std::string_view utf8, AnsiString& result, TUtf8Refusal& refusal) {
  result.clear();
  // One byte comes out per character, so the UTF-8 length is enough room.
  result.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const char c = utf8[i];
    if (static_cast<unsigned char>(c) < 0x80) {
      result += c;
      ++i;
      continue;
    }
    char32_t point = 0;
    if (!DecodeUtf8(utf8, i, point)) {
      refusal = {true, static_cast<unsigned char>(c)};
      return false;
    }
    // No code page byte is 0 but NUL's own, so 0 marks a missing one.
    const char byte = point < 0x10000 ? AnsiCharFromWide(static_cast<char16_t>(point), '\0') : '\0';
    // A NUL in the text itself took the ASCII branch above, so 0 here can only mean refusal.
    // result keeps the part already converted.
    if (byte == '\0') {
      refusal = {false, point};
      return false;
    }
    result += byte;
  }
  return true;
}

bool Utf8ToExactWide(std::string_view utf8, WideString& result, TUtf8Refusal& refusal) {
  result.clear();
  result.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t point = 0;
    if (!DecodeUtf8(utf8, i, point)) {
      refusal = {true, static_cast<unsigned char>(utf8[i])};
      return false;
    }
    if (point < 0x10000) {
      result += static_cast<char16_t>(point);
      continue;
    }
    // A surrogate pair: U+1F600 less 0x10000 is 0xF600, giving 0xD83D and then 0xDE00. The low ten
    // bits are unaffected by the subtraction.
    result += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
    result += static_cast<char16_t>(0xDC00 + (point & 0x3FF));
  }
  return true;
}

AnsiString RefusedValueText(const TUtf8Refusal& refusal, const AnsiString& column, int row) {
  // Point is a raw byte here, otherwise a code point.
  if (refusal.Malformed)
    return Format(SZColumnMalformedUtf8, {column, IntToStr(row), IntToHex(refusal.Point, 2)});
  return Format(SZColumnCharacterOutsideCodePage, {column, IntToStr(row), IntToHex(refusal.Point, 4)});
}

AnsiString RefusedNameText(const TUtf8Refusal& refusal, int column) {
  if (refusal.Malformed) return Format(SZNameMalformedUtf8, {IntToStr(column), IntToHex(refusal.Point, 2)});
  return Format(SZNameCharacterOutsideCodePage, {IntToStr(column), IntToHex(refusal.Point, 4)});
}

AnsiString Utf8MessageToAnsi(std::string_view text) {
  // One malformed sequence anywhere leaves the whole text unconverted, never half of it.
  if (!HoldsNonAscii(text) || !IsUtf8(text)) return AnsiString(text);
  return Utf8ToAnsi(text);
}
