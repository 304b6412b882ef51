// The PostgreSQL dialect of the SQL tokenizer and statement analyser: decimal
// and exponent numbers (the number state two other dialects take over), the
// backslash-escaped and dollar-quoted literals with double-quoted names as
// words, "--" and "/*" comments.
#pragma once

#include "sql/core/parsesql/generic_sql_tokenizer.h"
#include "sql/core/parsesql/statement_analyser.h"

// Digits, fraction and exponent; never a sign, never hexadecimal.
class TZPostgreSQLNumberState : public TZExponentNumberState {};

// Backslash escapes and doubled quotes; a double-quoted token is a name
// (ttWord), a single-quoted one ttQuoted, and so is a "$tag$...$tag$" string,
// which decodes to the text between its tags.
class TZPostgreSQLQuoteState : public TZBackslashQuoteState {
public:
  TZToken NextToken(TZTokenizerStream& stream, char firstChar, TZTokenizer& tokenizer) override;
  AnsiString DecodeString(const AnsiString& value, char quoteChar) override;
};

class TZPostgreSQLCommentState : public TZDoubleDashCommentState {};

// The base symbols plus "<=", ">=", "<>", "<<" and ">>".
class TZPostgreSQLSymbolState : public TZGenericSQLSymbolState {};

// Letters, digits, "_", codes 192 to 255 and, after the first character,
// "$" as the server reads a name: "a$b$c" is one word, no dollar quote.
class TZPostgreSQLWordState : public TZGenericSQLWordState {};

class TZPostgreSQLTokenizer : public TZTokenizer {
public:
  TZPostgreSQLTokenizer();
};

class TZPostgreSQLStatementAnalyser : public TZGenericStatementAnalyser {
public:
  TZPostgreSQLStatementAnalyser();
};
