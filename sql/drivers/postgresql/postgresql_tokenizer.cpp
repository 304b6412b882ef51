// The PostgreSQL token readers, tokenizer table and analyser word lists.

#include "sql/drivers/postgresql/postgresql_tokenizer.h"

#include <optional>

#include "sql/core/sysutils.h"

namespace {

bool IsTagStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

bool IsTagChar(char c) { return IsTagStart(c) || (c >= '0' && c <= '9'); }

// The opening "$tag$" after its first "$" (the tag may be empty), or nothing
// with the stream left where it was.
std::optional<AnsiString> ReadDollarTag(TZTokenizerStream& stream) {
  AnsiString tag = "$";
  std::size_t read = 0;
  for (char c = 0; stream.Read(c);) {
    ++read;
    if (c == '$') return tag + c;
    if (!(tag.size() == 1 ? IsTagStart(c) : IsTagChar(c))) break;
    tag += c;
  }
  stream.Back(read);
  return std::nullopt;
}

// The text of a literal in quote: doubled quotes halved and, with
// backslashEscapes, C-style escapes read; value as it is when not quoted.
AnsiString DecodeQuoted(const AnsiString& value, char quote, bool backslashEscapes) {
  if (value.size() < 2 || value.front() != quote || value.back() != quote) return value;
  const AnsiString inner = value.substr(1, value.size() - 2);
  AnsiString text;
  for (std::size_t i = 0; i < inner.size(); ++i) {
    // An escape stays whole for DecodeCString, so an escaped quote halves
    // nothing.
    if (backslashEscapes && inner[i] == '\\' && i + 1 < inner.size())
      text += inner[i++];
    else if (inner[i] == quote && i + 1 < inner.size() && inner[i + 1] == quote)
      ++i;
    text += inner[i];
  }
  return backslashEscapes ? DecodeCString(text) : text;
}

}  // namespace

TZToken TZPostgreSQLWordState::NextToken(TZTokenizerStream& stream, char firstChar, TZTokenizer& tokenizer) {
  TZToken token = TZGenericSQLWordState::NextToken(stream, firstChar, tokenizer);
  if (token.Value != "E" && token.Value != "e") return token;
  char next = 0;
  if (!stream.Read(next)) return token;
  if (next == '\'')
    return static_cast<TZPostgreSQLQuoteState*>(tokenizer.GetQuoteState())->EscapeStringToken(stream, token.Value);
  stream.Back(1);
  return token;
}

TZToken TZPostgreSQLQuoteState::NextToken(TZTokenizerStream& stream, char firstChar, TZTokenizer& tokenizer) {
  if (firstChar == '$') {
    // A dollar-quoted string runs to the same tag again and escapes nothing,
    // so quotes, backslashes and "?" inside it are text; "$1" or a lone "$"
    // stays a symbol.
    const std::optional<AnsiString> tag = ReadDollarTag(stream);
    if (!tag) return SymbolToken(stream, firstChar, tokenizer, "$");
    AnsiString text = *tag;
    for (char c = 0; !(text.size() >= 2 * tag->size() && text.ends_with(*tag)) && stream.Read(c);) text += c;
    return {text, ttQuoted};
  }
  if (firstChar == '"') return {ReadQuoted(stream, firstChar, false), ttWord};
  return {ReadQuoted(stream, firstChar, firstChar == '\'' && !standardStrings_), ttQuoted};
}

TZToken TZPostgreSQLQuoteState::EscapeStringToken(TZTokenizerStream& stream, const AnsiString& prefix) {
  return {prefix + ReadQuoted(stream, '\'', true), ttQuoted};
}

AnsiString TZPostgreSQLQuoteState::DecodeString(const AnsiString& value, char quoteChar) {
  if (quoteChar == 'E' || quoteChar == 'e') return value.size() < 2 ? value : DecodeQuoted(value.substr(1), '\'', true);
  if (quoteChar == '"' || quoteChar == '\'')
    return DecodeQuoted(value, quoteChar, quoteChar == '\'' && !standardStrings_);
  if (quoteChar != '$') return value;
  const std::size_t tagEnd = value.find('$', 1);
  if (tagEnd == AnsiString::npos) return value;
  const AnsiString tag = value.substr(0, tagEnd + 1);
  if (value.size() < 2 * tag.size() || !value.ends_with(tag)) return value;
  return value.substr(tag.size(), value.size() - 2 * tag.size());
}

TZPostgreSQLTokenizer::TZPostgreSQLTokenizer(bool standardStrings) {
  CommentState = std::make_unique<TZPostgreSQLCommentState>();
  NumberState = std::make_unique<TZPostgreSQLNumberState>();
  QuoteState = std::make_unique<TZPostgreSQLQuoteState>(standardStrings);
  SymbolState = std::make_unique<TZPostgreSQLSymbolState>();
  WhitespaceState = std::make_unique<TZWhitespaceState>();
  WordState = std::make_unique<TZPostgreSQLWordState>();

  SetStandardCharacterStates();
  for (char quote : {'"', '\'', '$'}) SetCharacterState(quote, quote, QuoteState.get());
  for (char comment : {'/', '-'}) SetCharacterState(comment, comment, CommentState.get());
}

TZPostgreSQLStatementAnalyser::TZPostgreSQLStatementAnalyser()
    : TZGenericStatementAnalyser(
          ArrayToStrings({"SELECT", "UPDATE", "DELETE", "INSERT", "FROM", "WHERE", "INTO", "GROUP*BY", "HAVING",
                          "ORDER*BY", "FOR*UPDATE", "LIMIT", "OFFSET"}),
          ArrayToStrings({"DISTINCT", "ALL"}),
          ArrayToStrings({"NATURAL", "RIGHT", "LEFT", "INNER", "OUTER", "JOIN", "FULL", "CROSS"}),
          ArrayToStrings({"ON", "USING"})) {}
