// The values a result refused as its rows were read. A row holding one stays
// in its result: its other columns read as usual, and the refused column
// gives nothing but its refusal again, by name, on every read, so that the
// row can be seen, counted and moved over, and never shows a value not stored.
#pragma once

#include <map>
#include <utility>

#include "platform/rtl/strings.h"

class TZRowRefusals {
public:
  // Keeps the refusal of the column (1-based) of the row of identity row.
  void Add(int row, int column, const AnsiString& message) { messages_[{row, column}] = message; }
  // Raises the refusal kept for the row's column; one naming the column
  // where none was kept.
  [[noreturn]] void Raise(int row, int column, const AnsiString& columnName) const;
  void Clear() { messages_.clear(); }

private:
  std::map<std::pair<int, int>, AnsiString> messages_;
};

// The refusal of a column without a kept message (a row copied out of the
// result that refused it).
inline constexpr char SZRefusedColumnValue[] = "The value of column %s in this row was refused when it was read";
