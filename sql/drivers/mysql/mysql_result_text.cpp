// UTF-8 result texts into the ANSI code page (see mysql_result_text.h).

#include "sql/drivers/mysql/mysql_result_text.h"

#include <cstring>

#include "platform/rtl/text.h"

namespace {

// The code point of the UTF-8 sequence at text[i], advancing i; false for
// a malformed or overlong sequence.
bool NextPoint(std::string_view text, std::size_t& i, std::uint32_t& point) {
  const auto lead = static_cast<unsigned char>(text[i]);
  int extra = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
  if (lead >= 0xF5 || extra < 0 || i + extra >= text.size()) return false;
  point = lead & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return false;
    point = (point << 6) | (next & 0x3F);
  }
  static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (point < kLeast[extra] || point > 0x10FFFF || (point >= 0xD800 && point < 0xE000)) return false;
  i += 1 + extra;
  return true;
}

bool IsUtf8(std::string_view text) {
  std::uint32_t point = 0;
  for (std::size_t i = 0; i < text.size();)
    if (static_cast<unsigned char>(text[i]) < 0x80) ++i;
    else if (!NextPoint(text, i, point)) return false;
  return true;
}

}  // namespace

bool HoldsNonAscii(std::string_view text) {
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    if (word & 0x8080808080808080ull) return true;
  }
  for (; i < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) >= 0x80) return true;
  return false;
}

bool Utf8ToExactAnsi(std::string_view utf8, AnsiString& result, std::uint32_t& missing) {
  result.clear();
  result.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const char c = utf8[i];
    std::uint32_t point = 0;
    if (static_cast<unsigned char>(c) < 0x80 || !NextPoint(utf8, i, point)) {
      result += c;
      ++i;
      continue;
    }
    // No code page byte is 0 but NUL's own, so 0 marks a missing one.
    const char byte = point < 0x10000 ? AnsiCharFromWide(static_cast<char16_t>(point), '\0') : '\0';
    if (byte == '\0') {
      missing = point;
      return false;
    }
    result += byte;
  }
  return true;
}

AnsiString Utf8MessageToAnsi(std::string_view text) {
  if (!HoldsNonAscii(text) || !IsUtf8(text)) return AnsiString(text);
  return Utf8ToAnsi(text);
}
