// The generic statement analyser: sections by clause keyword, and the select
// schema read from the SELECT and FROM sections. Clause keywords are recognised
// only in ttWord tokens; a keyword inside parentheses opens no section.
#include "sql/core/parsesql/statement_analyser.h"

#include "platform/rtl/text.h"

namespace {

// Turns SQL text into tokens, cuts them into clause sections and reads from these the columns and
// tables of a SELECT. DefineSelectSchemaFromQuery runs the whole chain: TokenizeQuery,
// SplitSections, then DefineSelectSchemaFromSections, which lets FillFieldRefs and FillTableRefs
// walk one section each and adds the names found by StatementQueryNames. Section names come from
// CheckForKeyword in upper case, so later lookups can compare them exactly. The methods keep no
// state between calls and read just the four word lists set at construction. The schema comes back
// unlinked, as nothing here calls LinkReferences.
bool Contains(const TZStringArray& words, const AnsiString& word) {
  for (const AnsiString& w : words)
    if (SameText(w, word)) return true;
  return false;
}

bool IsBlankOrComment(const TZToken& token) {
  return token.TokenType == ttWhitespace || token.TokenType == ttComment;
}

bool IsName(const TZToken& token) { return token.TokenType == ttWord || token.TokenType == ttQuotedIdentifier; }

// The name parts of a reference while it is being read.
struct NameParts {
  AnsiString Catalog, Schema, Table, Field, Alias;
  bool ReadingName = true;

  // Also sets ReadingName back to true, so the next reference starts with an open name.
  void Clear() { *this = NameParts(); }
  // Blanks keep the name open only until its first part; AS always ends it.
  void Separator(bool isAs, const AnsiString& lastPart) { ReadingName = ReadingName && lastPart.empty() && !isAs; }
};

bool IsWord(const TZToken& token, const char* word) {
  return token.TokenType == ttWord && SameText(token.Value, word);
}

// The first token from index on that is no blank or comment (or the end).
std::size_t NextSolid(const TZTokenList& tokens, std::size_t index) {
  while (index < tokens.size() && IsBlankOrComment(tokens[index])) ++index;
  return index;
}

// Just past the bracket group that opens at index (or the end).
std::size_t PastBrackets(const TZTokenList& tokens, std::size_t index) {
  // Needs index at a "(", so that the depth first returns to 0 at the matching ")". For "(a (b) c)
  // d" it goes 1, 2, 1, 0. An unclosed group gives tokens.size().
  for (int depth = 0; index < tokens.size(); ++index) {
    if (tokens[index].Value == "(") ++depth;
    else if (tokens[index].Value == ")" && --depth == 0) return index + 1;
  }
  return index;
}

// Whether a common table expression is named at index: a name after WITH,
// RECURSIVE or ",", then perhaps its column list, then AS and a bracket.
bool NamesCommonTable(const TZTokenList& tokens, std::size_t index, const TZToken* before) {
  // before is the last token that is no blank or comment, null at the start. In "WITH t (a, b) AS
  // (SELECT 1)" the check at t finds WITH before it, passes the column list, meets AS and then
  // "(", so t is a name.
  if (!before || !IsName(tokens[index])) return false;
  if (!IsWord(*before, "WITH") && !IsWord(*before, "RECURSIVE") && before->Value != ",") return false;
  std::size_t next = NextSolid(tokens, index + 1);
  if (next < tokens.size() && tokens[next].Value == "(") next = NextSolid(tokens, PastBrackets(tokens, next));
  if (next >= tokens.size() || !IsWord(tokens[next], "AS")) return false;
  next = NextSolid(tokens, next + 1);
  return next < tokens.size() && tokens[next].Value == "(";
}

// The index of a derived table's name when a bracketed query opens at
// index; the end when none does (a common table expression's body, after AS,
// is followed by the next one or the statement).
std::size_t DerivedTableName(const TZTokenList& tokens, std::size_t index, const TZToken* before) {
  if (tokens[index].Value != "(" || (before && IsWord(*before, "AS"))) return tokens.size();
  // The bracket must start with a query word, so a list such as "(1, 2)" gives no name.
  const std::size_t first = NextSolid(tokens, index + 1);
  if (first >= tokens.size() ||
      !(IsWord(tokens[first], "SELECT") || IsWord(tokens[first], "WITH") || IsWord(tokens[first], "VALUES")))
    return tokens.size();
  std::size_t name = NextSolid(tokens, PastBrackets(tokens, index));
  if (name < tokens.size() && IsWord(tokens[name], "AS")) name = NextSolid(tokens, name + 1);
  return name < tokens.size() && IsName(tokens[name]) ? name : tokens.size();
}

}  // namespace

TZStringArray StatementQueryNames(const TZTokenList& tokens) {
  TZStringArray names;
  const TZToken* before = nullptr;
  // Steps through the tokens one by one without jumping over bracket groups, which is how names
  // inside nested queries are found too.
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (IsBlankOrComment(tokens[i])) continue;
    if (NamesCommonTable(tokens, i, before)) names.push_back(tokens[i].Value);
    const std::size_t derived = DerivedTableName(tokens, i, before);
    if (derived < tokens.size()) names.push_back(tokens[derived].Value);
    before = &tokens[i];
  }
  return names;
}

// "UPDATE" and "FOR*UPDATE" can both be listed: at FOR the two words match together, so that
// UPDATE opens no section of its own.
TZGenericStatementAnalyser::TZGenericStatementAnalyser()
    : TZGenericStatementAnalyser(
          ArrayToStrings({"SELECT", "UPDATE", "DELETE", "INSERT", "FROM", "WHERE", "INTO", "GROUP*BY", "HAVING",
                          "ORDER*BY", "FOR*UPDATE", "LIMIT", "OFFSET"}),
          ArrayToStrings({"DISTINCT", "ALL"}),
          ArrayToStrings({"NATURAL", "RIGHT", "LEFT", "INNER", "OUTER", "JOIN"}), ArrayToStrings({"ON"})) {}

TZGenericStatementAnalyser::TZGenericStatementAnalyser(TZStringArray sectionNames, TZStringArray selectOptions,
                                                       TZStringArray fromJoins, TZStringArray fromClauses)
    : SectionNames(std::move(sectionNames)), SelectOptions(std::move(selectOptions)),
      FromJoins(std::move(fromJoins)), FromClauses(std::move(fromClauses)) {}

TZStringArray TZGenericStatementAnalyser::ArrayToStrings(std::initializer_list<const char*> items) {
  return TZStringArray(items.begin(), items.end());
}

TZTokenList TZGenericStatementAnalyser::TokenizeQuery(IZTokenizer* tokenizer, const AnsiString& sql, bool cleanup) {
  // toDecodeStrings is in neither set, so literals keep their quotes. ComposeTokens can then write
  // them back, and a string holding just a bracket does not equal the bare "(" that the bracket
  // counting looks for.
  return tokenizer->TokenizeBufferToList(sql, cleanup ? toSkipComments | toSkipEOF | toUnifyWhitespaces : toSkipEOF);
}

bool TZGenericStatementAnalyser::CheckForKeyword(const TZTokenList& tokens, std::size_t index,
                                                 const TZStringArray& keywords, AnsiString& keyword,
                                                 std::size_t& wordCount) const {
  constexpr int kMaxKeywordWords = 3;
  AnsiString text;
  std::size_t count = 0;
  for (int word = 0; word < kMaxKeywordWords && index < tokens.size() && tokens[index].TokenType == ttWord; ++word) {
    if (word > 0) text += '*';
    text += UpperCase(tokens[index].Value);
    ++index;
    ++count;
    // Tested after each word, so a shorter listed keyword wins over a longer one that starts with
    // it. For GROUP, blank, BY the text grows from "GROUP" to "GROUP*BY" and count is 3, since the
    // blank is counted too.
    if (Contains(keywords, text)) {
      keyword = text;
      wordCount = count;
      return true;
    }
    for (; index < tokens.size() && IsBlankOrComment(tokens[index]); ++index) ++count;
  }
  // SplitSections relies on these cleared results when the statement starts with no keyword.
  keyword.clear();
  wordCount = 0;
  return false;
}

TZStatementSections TZGenericStatementAnalyser::SplitSections(const TZTokenList& tokens) {
  TZStatementSections sections;
  if (tokens.empty()) return sections;
  std::size_t index = 0;
  AnsiString keyword;
  std::size_t count = 0;
  // The first section is added whether or not a keyword is found; without one it has an empty name
  // and starts with no tokens. This keeps sections.back() below valid.
  CheckForKeyword(tokens, 0, SectionNames, keyword, count);
  sections.emplace_back(keyword, TZTokenList(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(count)));
  index = count;
  while (index < tokens.size()) {
    if (CheckForKeyword(tokens, index, SectionNames, keyword, count)) {
      const auto first = tokens.begin() + static_cast<std::ptrdiff_t>(index);
      sections.emplace_back(keyword, TZTokenList(first, first + static_cast<std::ptrdiff_t>(count)));
      index += count;
      continue;
    }
    // A bracketed group (a sub-select, say) moves as a whole.
    TZTokenList& current = sections.back().Tokens;
    int depth = 0;
    // Moves at least one token and goes on while a bracket is open. In "x IN (SELECT a FROM b)"
    // the inner SELECT and FROM therefore open no sections; an unclosed bracket takes the rest of
    // the statement.
    do {
      const TZToken& token = tokens[index++];
      if (token.Value == "(") ++depth;
      else if (token.Value == ")") --depth;
      current.push_back(token);
    } while (depth > 0 && index < tokens.size());
  }
  return sections;
}

AnsiString TZGenericStatementAnalyser::ComposeTokens(const TZTokenList& tokens) {
  AnsiString text;
  // Puts nothing between the tokens, so the list must still hold its whitespace tokens for the
  // words to stay apart.
  for (const TZToken& token : tokens) text += token.Value;
  return text;
}

AnsiString TZGenericStatementAnalyser::ComposeSections(const TZStatementSections& sections) {
  AnsiString text;
  for (const TZStatementSection& section : sections) text += ComposeTokens(section.Tokens);
  return text;
}

const TZTokenList* TZGenericStatementAnalyser::FindSectionTokens(const TZStatementSections& sections,
                                                                 const AnsiString& name) const {
  // The first match wins: if a second SELECT follows at the outer level, the first one is used.
  // The pointer leads into sections and is valid no longer than they are.
  for (const TZStatementSection& section : sections)
    if (section.Name == name) return &section.Tokens;
  return nullptr;
}

bool TZGenericStatementAnalyser::SkipBracketTokens(const TZTokenList& tokens, std::size_t& index) const {
  // An index at the end gives true without moving, which is why FillTableRefs checks the index as
  // well.
  if (index < tokens.size() && tokens[index].Value != "(") return false;
  int depth = 0;
  for (; index < tokens.size(); ++index) {
    if (tokens[index].Value == "(") ++depth;
    else if (tokens[index].Value == ")" && --depth == 0) {
      ++index;
      break;
    }
  }
  return true;
}

bool TZGenericStatementAnalyser::SkipOptionTokens(const TZTokenList& tokens, std::size_t& index,
                                                  const TZStringArray& options) const {
  bool moved = false;
  for (; index < tokens.size(); ++index, moved = true)
    if (!IsBlankOrComment(tokens[index]) && !Contains(options, tokens[index].Value)) break;
  return moved;
}

Ref<IZSelectSchema> TZGenericStatementAnalyser::DefineSelectSchemaFromSections(const TZStatementSections& sections) {
  if (sections.size() < 2) return nullptr;
  // An unnamed first section is allowed because a WITH clause or a leading blank can come before
  // SELECT. "INSERT ... SELECT" starts with an INSERT section and gives null.
  if (sections[0].Name != "SELECT" && !(sections[0].Name.empty() && sections[1].Name == "SELECT")) return nullptr;
  const TZTokenList* selectTokens = FindSectionTokens(sections, "SELECT");
  const TZTokenList* fromTokens = FindSectionTokens(sections, "FROM");
  if (!selectTokens || !fromTokens) return nullptr;
  Ref<TZSelectSchema> schema = MakeRef<TZSelectSchema>();
  FillFieldRefs(*schema, *selectTokens);
  FillTableRefs(*schema, *fromTokens);
  // The sections are joined again because common table names sit before SELECT and derived tables
  // in FROM or deeper.
  TZTokenList tokens;
  for (const TZStatementSection& section : sections) tokens.insert(tokens.end(), section.Tokens.begin(), section.Tokens.end());
  for (const AnsiString& name : StatementQueryNames(tokens)) schema->AddQueryName(name);
  return schema;
}

Ref<IZSelectSchema> TZGenericStatementAnalyser::DefineSelectSchemaFromQuery(IZTokenizer* tokenizer,
                                                                            const AnsiString& sql) {
  // The cleanup matters: FillFieldRefs tests just for whitespace, so a comment token would be read
  // as the start of an expression.
  return DefineSelectSchemaFromSections(SplitSections(TokenizeQuery(tokenizer, sql, true)));
}

void TZGenericStatementAnalyser::FillFieldRefs(IZSelectSchema& schema, const TZTokenList& tokens) const {
  NameParts n;
  // Also called after the loop, as no comma follows the last column. Without a field name nothing
  // is added, but the parts are cleared either way.
  auto addColumn = [&] {
    if (!n.Field.empty())
      schema.AddField(std::make_unique<TZFieldRef>(true, n.Catalog, n.Schema, n.Table, n.Field, n.Alias, nullptr));
    n.Clear();
  };
  std::size_t i = 1;
  SkipOptionTokens(tokens, i, SelectOptions);
  for (; i < tokens.size(); ++i) {
    const TZToken& token = tokens[i];
    const bool isAs = SameText(token.Value, "AS");
    if (token.TokenType == ttWhitespace || isAs) {
      n.Separator(isAs, n.Field);
    } else if (n.ReadingName && (IsName(token) || token.Value == "*")) {
      // Each new part pushes the earlier ones up one level. For "s.t.c" Field is first s, then t
      // with Table s, and at last c with Table t and Schema s.
      n.Catalog = n.Schema;
      n.Schema = n.Table;
      n.Table = n.Field;
      n.Field = token.Value;
    } else if (n.ReadingName && token.Value == ".") {
    } else if (!n.ReadingName && token.TokenType == ttWord) {
      n.Alias = token.Value;
    } else if (token.Value == ",") {
      addColumn();
    } else {
      // An expression: only a last word after a blank names it.
      n.Clear();
      // In "COUNT(*) AS n" COUNT was first taken as a field and has just been cleared. The group
      // is skipped, a blank is seen, and AS and then n are set as alias, so n remains. In "a||b"
      // no blank precedes b, so no name remains and no reference is added.
      bool blankSeen = false;
      while (i < tokens.size()) {
        const TZToken& t = tokens[i];
        if (t.Value == "(") {
          SkipBracketTokens(tokens, i);
          continue;
        }
        if (IsName(t) && blankSeen) n.Alias = t.Value;
        else if (!IsBlankOrComment(t) && t.Value != ",") n.Alias.clear();
        if (t.TokenType == ttWhitespace) blankSeen = true;
        if (t.Value == ",") break;
        ++i;
      }
      if (!n.Alias.empty()) {
        schema.AddField(std::make_unique<TZFieldRef>(false, "", "", "", "", n.Alias, nullptr));
        n.Clear();
      }
    }
  }
  addColumn();
}

void TZGenericStatementAnalyser::FillTableRefs(IZSelectSchema& schema, const TZTokenList& tokens) const {
  NameParts n;
  auto addTable = [&] {
    if (!n.Table.empty()) schema.AddTable(std::make_unique<TZTableRef>(n.Catalog, n.Schema, n.Table, n.Alias));
    n.Clear();
  };
  std::size_t i = 1;
  while (i < tokens.size()) {
    const TZToken& token = tokens[i];
    const bool isAs = SameText(token.Value, "AS");
    // A join word ends the table before it. For "a x LEFT OUTER JOIN b", LEFT stores table a with
    // alias x, the run of join words is skipped and the loop goes on at b.
    if (Contains(FromJoins, token.Value)) {
      addTable();
      SkipOptionTokens(tokens, i, FromJoins);
      continue;
    }
    if (Contains(FromClauses, token.Value)) {
      // Skip the join condition up to the next join word, "," or the end.
      ++i;
      // Bracket groups are skipped whole, so the comma in "ON f(a, b) = 1" does not end the
      // condition.
      while (i < tokens.size() && !Contains(FromJoins, tokens[i].Value) && tokens[i].Value != ",")
        if (!SkipBracketTokens(tokens, i)) ++i;
      // At a join word i goes back by one, because the step at the end of the loop moves it
      // forward again. At a comma it stays, so that addTable runs for it below.
      if (i < tokens.size() && tokens[i].Value != ",") --i;
    } else if (token.TokenType == ttWhitespace || isAs) {
      n.Separator(isAs, n.Table);
    } else if (n.ReadingName && IsName(token)) {
      n.Catalog = n.Schema;
      n.Schema = n.Table;
      n.Table = token.Value;
    } else if (!n.ReadingName && token.TokenType == ttWord) {
      n.Alias = token.Value;
    }
    if (i < tokens.size() && tokens[i].Value == ",") addTable();
    // A bracket group is jumped over whole. After "(SELECT 1)" the name is still open, so a
    // following d is read as a table, which LinkReferences drops through the query names. With AS
    // before it, d becomes just an alias and addTable adds nothing.
    if (!SkipBracketTokens(tokens, i) || i >= tokens.size()) ++i;
  }
  addTable();
}
