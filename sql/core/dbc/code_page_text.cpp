// Exact conversion of parameter texts (see code_page_text.h).

#include "sql/core/dbc/code_page_text.h"

#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"
#include "sql/core/sql_exception.h"
#include "sql/core/variant.h"

namespace {

// A character the code page has no byte for: its code point, a surrogate
// pair's as one.
std::uint32_t CodePoint(std::u16string_view text, std::size_t i) {
  const char16_t c = text[i];
  if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size())
    return 0x10000 + ((c - 0xD800u) << 10) + (text[i + 1] - 0xDC00u);
  return c;
}

// No code page byte is 0 but NUL's own, so 0 marks a missing one.
bool Missing(char16_t c, char byte) { return byte == '\0' && c != u'\0'; }

}  // namespace

std::optional<std::uint32_t> CharacterOutsideCodePage(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (Missing(text[i], AnsiCharFromWide(text[i], '\0'))) return CodePoint(text, i);
  return std::nullopt;
}

AnsiString ExactAnsiText(std::u16string_view text, const AnsiString& column) {
  AnsiString result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const char byte = AnsiCharFromWide(c, '\0');
    if (Missing(c, byte)) {
      const AnsiString point = IntToHex(CodePoint(text, i), 4);
      if (column.empty()) throw EZSQLException(Format(SZCharacterOutsideCodePage, {point}));
      throw EZSQLException(Format(SZColumnTextOutsideCodePage, {column, point}));
    }
    result += byte;
  }
  return result;
}

AnsiString CodePageTextOf(const TZVariant& value) {
  if (value.VType == vtUnicodeString) return ExactAnsiText(value.VUnicodeString);
  return SoftVarManager()->GetAsString(value);
}

std::string Utf8TextOf(const TZVariant& value) {
  if (value.VType == vtUnicodeString) return WideToUtf8(value.VUnicodeString);
  return AnsiToUtf8(SoftVarManager()->GetAsString(value));
}
