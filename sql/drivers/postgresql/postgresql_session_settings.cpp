// The first keyword of a statement, past blanks and "--" and "/* */" comments.

#include "sql/drivers/postgresql/postgresql_session_settings.h"

#include <cctype>
#include <string_view>

#include "platform/rtl/text.h"

namespace {

// The cast matters for bytes of 0x80 and up, as in UTF-8 text: where char is signed, isspace would
// get a negative value, which is undefined.
bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// The position after the blanks and comments from at; block comments nest.
std::size_t SkipBlanksAndComments(std::string_view sql, std::size_t at) {
  while (at < sql.size()) {
    if (IsBlank(sql[at])) {
      ++at;
    } else if (sql.substr(at, 2) == "--") {
      const std::size_t end = sql.find('\n', at);
      // A line comment without a newline runs to the end of the text, leaving no keyword.
      at = end == std::string_view::npos ? sql.size() : end + 1;
    } else if (sql.substr(at, 2) == "/*") {
      int depth = 0;
      do {
        if (sql.substr(at, 2) == "/*") ++depth, at += 2;
        else if (sql.substr(at, 2) == "*/") --depth, at += 2;
        else ++at;
      } while (depth > 0 && at < sql.size());
    } else {
      break;
    }
  }
  return at;
}

}  // namespace

bool ChangesSessionSettings(const AnsiString& sql) {
  const std::string_view text(sql);
  const std::size_t start = SkipBlanksAndComments(text, 0);
  std::size_t end = start;
  while (end < text.size() && IsWordChar(text[end])) ++end;
  const std::string_view word = text.substr(start, end - start);
  return SameText(word, "SET") || SameText(word, "RESET") || SameText(word, "DISCARD");
}
