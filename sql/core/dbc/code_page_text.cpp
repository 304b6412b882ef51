// Exact conversion of parameter texts (see code_page_text.h).

#include "sql/core/dbc/code_page_text.h"

#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"
#include "sql/core/sql_exception.h"
#include "sql/core/variant.h"

AnsiString ExactAnsiText(std::u16string_view text, const AnsiString& column) {
  AnsiString result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // No code page byte is 0 but NUL's own, so 0 marks a missing one.
    const char byte = AnsiCharFromWide(c, '\0');
    if (byte == '\0' && c != u'\0') {
      std::uint32_t point = c;
      if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size())
        point = 0x10000 + ((c - 0xD800u) << 10) + (text[i + 1] - 0xDC00u);
      if (column.empty()) throw EZSQLException(Format(SZCharacterOutsideCodePage, {IntToHex(point, 4)}));
      throw EZSQLException(Format(SZColumnTextOutsideCodePage, {column, IntToHex(point, 4)}));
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
