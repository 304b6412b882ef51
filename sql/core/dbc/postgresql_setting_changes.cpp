#include "sql/core/dbc/postgresql_setting_changes.h"

#include <cctype>

#include "platform/rtl/text.h"

namespace {

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
// A name starts with a letter, an underscore or a byte of a non-ASCII
// character; later it may hold digits and dollar signs too.
bool IsNameStart(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}
bool IsNameChar(char c) { return IsNameStart(c) || std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '$'; }

// The position after the comment that starts at at; block comments nest.
std::size_t SkipComment(std::string_view sql, std::size_t at) {
  if (sql.substr(at, 2) == "--") {
    const std::size_t end = sql.find('\n', at);
    return end == std::string_view::npos ? sql.size() : end + 1;
  }
  int depth = 0;
  do {
    if (sql.substr(at, 2) == "/*") ++depth, at += 2;
    else if (sql.substr(at, 2) == "*/") --depth, at += 2;
    else ++at;
  } while (depth > 0 && at < sql.size());
  return at;
}

// The position after the quoted text or name that starts at at: a doubled
// quote stands for one, and with escapes a backslash takes the next byte.
std::size_t SkipQuoted(std::string_view sql, std::size_t at, bool escapes) {
  const char quote = sql[at++];
  while (at < sql.size()) {
    if (escapes && sql[at] == '\\') at += 2;
    else if (sql[at] != quote) ++at;
    else if (at + 1 < sql.size() && sql[at + 1] == quote) at += 2;
    else return at + 1;
  }
  return sql.size();
}

// The position after the dollar-quoted body ($$...$$, $tag$...$tag$) that
// starts at at, or npos when the dollar sign opens none ($1).
std::size_t SkipDollarQuoted(std::string_view sql, std::size_t at) {
  std::size_t end = at + 1;
  if (end < sql.size() && IsNameStart(sql[end]))
    while (end < sql.size() && IsNameChar(sql[end]) && sql[end] != '$') ++end;
  if (end >= sql.size() || sql[end] != '$') return std::string_view::npos;
  const std::string_view tag = sql.substr(at, end + 1 - at);
  const std::size_t close = sql.find(tag, end + 1);
  return close == std::string_view::npos ? sql.size() : close + tag.size();
}

bool NamesSettings(std::string_view name, bool quoted) {
  if (quoted) return name == "set_config" || name == "pg_settings";
  return SameText(name, "set_config") || SameText(name, "pg_settings");
}

bool OpensSettingStatement(std::string_view word) {
  return SameText(word, "SET") || SameText(word, "RESET") || SameText(word, "DISCARD") || SameText(word, "DO") ||
         SameText(word, "EXECUTE");
}

// One reading of the text; backslashEscapes reads a plain '...' as the
// old string rule does.
bool Scan(std::string_view sql, bool backslashEscapes) {
  bool statementStart = true;
  std::size_t at = 0;
  while (at < sql.size()) {
    const char c = sql[at];
    const std::string_view two = sql.substr(at, 2);
    if (IsBlank(c)) {
      ++at;
      continue;
    }
    if (two == "--" || two == "/*") {
      at = SkipComment(sql, at);
      continue;
    }
    if (IsNameStart(c)) {
      std::size_t end = at;
      while (end < sql.size() && IsNameChar(sql[end])) ++end;
      const std::string_view word = sql.substr(at, end - at);
      if ((statementStart && OpensSettingStatement(word)) || NamesSettings(word, false)) return true;
      // A prefixed text: E'...' reads backslash escapes whatever the rule.
      const bool prefixed = end < sql.size() && sql[end] == '\'';
      at = prefixed ? SkipQuoted(sql, end, SameText(word, "E") || backslashEscapes) : end;
    } else if (c == '\'') {
      at = SkipQuoted(sql, at, backslashEscapes);
    } else if (c == '"') {
      const std::size_t end = SkipQuoted(sql, at, false);
      if (NamesSettings(sql.substr(at + 1, end - at - 2), true)) return true;
      at = end;
    } else if (const std::size_t end = c == '$' ? SkipDollarQuoted(sql, at) : std::string_view::npos;
               end != std::string_view::npos) {
      at = end;
    } else {
      ++at;
    }
    statementStart = c == ';';
  }
  return false;
}

}  // namespace

// The server reads a '...' text by the string rule in force, which the
// caller may have changed; a change is looked for under both readings, so a
// backslash before a quote hides no statement.
bool ChangesSessionSettings(std::string_view sql) { return Scan(sql, false) || Scan(sql, true); }
