// The PostgreSQL dialect of the SQL tokenizer and statement analyser: decimal
// and exponent numbers (the number state two other dialects take over), the
// quoted, escape ("E'...'") and dollar-quoted literals with double-quoted
// names as words, "--" and "/*" comments. A session reads backslashes in a
// plain '...' literal by its standard_conforming_strings, so there is one
// tokenizer per setting.
#pragma once

#include "sql/core/parsesql/generic_sql_tokenizer.h"
#include "sql/core/parsesql/statement_analyser.h"

// Digits, fraction and exponent; never a sign, never hexadecimal.
class TZPostgreSQLNumberState : public TZExponentNumberState {};

// A double-quoted token is a name (ttWord) with doubled quotes only; a
// single-quoted one is ttQuoted, with doubled quotes and, unless the session
// uses standard strings, backslash escapes; an escape string ("E'...'", read
// here from the word state) always takes backslash escapes. A "$tag$...$tag$"
// string is ttQuoted too and decodes to the text between its tags.
class TZPostgreSQLQuoteState : public TZQuoteState {
public:
  explicit TZPostgreSQLQuoteState(bool standardStrings) : standardStrings_(standardStrings) {}
  TZToken NextToken(TZTokenizerStream& stream, char firstChar, TZTokenizer& tokenizer) override;
  // The escape string whose prefix ("E" or "e") and quote were just read.
  TZToken EscapeStringToken(TZTokenizerStream& stream, const AnsiString& prefix);
  // quoteChar "E" or "e" decodes an escape string.
  AnsiString DecodeString(const AnsiString& value, char quoteChar) override;

private:
  bool standardStrings_;
};

class TZPostgreSQLCommentState : public TZDoubleDashCommentState {};

// The base symbols plus "<=", ">=", "<>", "<<" and ">>".
class TZPostgreSQLSymbolState : public TZGenericSQLSymbolState {};

// Letters, digits, "_", codes 192 to 255 and, after the first character,
// "$" as the server reads a name: "a$b$c" is one word, no dollar quote. The
// word "E" right before a quote starts an escape string.
class TZPostgreSQLWordState : public TZGenericSQLWordState {
public:
  TZToken NextToken(TZTokenizerStream& stream, char firstChar, TZTokenizer& tokenizer) override;
};

class TZPostgreSQLTokenizer : public TZTokenizer {
public:
  // standardStrings: the session's standard_conforming_strings is on.
  explicit TZPostgreSQLTokenizer(bool standardStrings = false);
};

class TZPostgreSQLStatementAnalyser : public TZGenericStatementAnalyser {
public:
  TZPostgreSQLStatementAnalyser();
};
