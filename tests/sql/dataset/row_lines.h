// What the row-identity tests share: the change they make to the current
// row, and what they compare after it: a table's rows as the mariadb client
// prints them, a line each, and a value's bytes in hex as the client's HEX()
// gives them.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "sql/dataset/query.h"
#include "tests/sql/dataset/error_of.h"

// Makes row k (from 0) of `rows` the current one, reached from the first row
// by Next or from the last by Prior.
inline void ReachRow(TZQuery* query, std::size_t k, std::size_t rows, bool backwards) {
  if (backwards) {
    query->Last();
    for (std::size_t r = rows - 1; r > k; --r) query->Prior();
  } else {
    query->First();
    for (std::size_t r = 0; r < k; ++r) query->Next();
  }
}

// Sets the current row's n to 99 and posts it (a refused post is cancelled),
// or deletes the row; the refusal's message, "" when the change was taken.
inline std::string ChangeCurrentRow(TZQuery* query, bool edit) {
  if (!edit) return ErrorOf<Exception>([&] { query->Delete(); });
  query->Edit();
  query->FieldNamed("n")->SetValueAsInteger(99);
  std::string error = ErrorOf<Exception>([&] { query->Post(); });
  if (!error.empty()) query->Cancel();
  return error;
}

// Ends a change made with cached updates: applies it (a refused apply
// cancels the updates) and closes the query, left without cached updates;
// the change's error, else the apply's.
inline std::string ApplyAndClose(TZQuery* query, bool cached, std::string error) {
  if (cached && error.empty()) {
    error = ErrorOf<Exception>([&] { query->SetCachedUpdates(false); });
    if (!error.empty()) query->CancelUpdates();
  }
  query->Close();
  query->SetCachedUpdates(false);
  return error;
}

inline std::string Hex(const std::string& text) {
  std::ostringstream out;
  for (unsigned char c : text) out << "0123456789ABCDEF"[c >> 4] << "0123456789ABCDEF"[c & 15];
  return out.str();
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}
