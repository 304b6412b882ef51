// The rows a table's dump holds, counted from the dump's own text: the
// tuples of its INSERT and REPLACE statements. The run reads the dump as the
// dump program writes it, so the count costs the server nothing (a second
// scan of the table beside the dump slowed the dump), and it is the count of
// exactly what the backup holds, also of a table written to meanwhile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/rtl/strings.h"

// Reads a dump's text in pieces of any size, cut anywhere.
class TDumpRowCounter {
public:
  void Feed(const char* data, std::size_t size);
  // The rows of the text fed so far. None when it shows no table data (a
  // view's dump, a stand-in's), stops inside a statement, string or comment,
  // or holds values in a form other than the dump program's "(...),(...)":
  // the caller then asks the server.
  std::optional<std::int64_t> Rows() const;

private:
  enum class TLex {
    Code, Dash, DashDash, Slash, LineComment, BlockStart, BlockStartM, BlockComment, BlockStar, Quoted, Escaped,
    VersionedStar
  };
  enum class TPhase { Start, FirstWord, Other, Head, Values };

  void Step(char c);
  void Code(char c);
  bool CommentStart(char c);
  void VersionedCode(char c);
  void QuotedByte(char c);
  void ValueByte(char c);
  void WordEnded();

  TLex lex_ = TLex::Code;
  TPhase phase_ = TPhase::Start;
  char quote_ = 0;        // the quote of the string or name being read
  int depth_ = 0;         // parentheses open in the statement
  std::string word_;      // the word being read, up to a few characters
  std::string comment_;   // the start of the line comment being read
  std::int64_t rows_ = 0;
  bool data_ = false;     // a table's data were seen (their section or a row)
  bool odd_ = false;      // text the dump program does not write
  bool versioned_ = false;  // inside a "/*!" comment, which the server runs as code
};

// Follows a dump file while its writer writes it, feeding a counter.
class TDumpFileRows {
public:
  explicit TDumpFileRows(const AnsiString& dumpFile);
  ~TDumpFileRows();
  TDumpFileRows(const TDumpFileRows&) = delete;
  TDumpFileRows& operator=(const TDumpFileRows&) = delete;

  // Counts what the file holds so far, up to some megabytes a call (nothing
  // while it is not there).
  void CatchUp();
  // Once its writer has ended: the rows of the whole file, none when they
  // cannot be told from it (see TDumpRowCounter::Rows) or it could not be read.
  std::optional<std::int64_t> Finish();

private:
  void Read(std::int64_t most);

  std::string osName_;
  int fd_ = -1;
  std::int64_t read_ = 0;
  bool failed_ = false;
  TDumpRowCounter counter_;
};
