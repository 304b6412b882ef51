// Writes every value of a column (value_kinds.h) as a new row through
// TZQuery's Append/Post, each field set the way a program sets it (text as
// text, numbers as numbers, moments as serial dates), and asks the peer's
// client what the server stored: every value must come back exactly, or its
// post must fail by a named error and add no row.
#pragma once

#include <gtest/gtest.h>

#include "tests/sql/value_kinds/path_runner.h"

namespace value_kinds {

// Appends row id through query, its neighbour 7 and, when setValue, v set
// into its field (else the column left to its default); the row the client
// must then print joins expected. A refused post must be named, and is sound
// only for a value the server does not take in a new row. Whether the row
// was posted.
inline bool AppendRow(Peer& peer, TZQuery* query, const Column& column, const Value& v, const std::string& id,
                      bool setValue, std::vector<ExpectedRow>& expected) {
  try {
    query->Append();
    query->FieldNamed("id")->SetValueAsString(id);
    query->FieldNamed("other")->SetValueAsInteger(7);
    if (setValue && v.text) SetFieldValue(peer, column, *v.text, query->FieldNamed("v"));
    query->Post();
    expected.push_back({{id, peer.Printed(column, v.text), "7"},
                        v.label + ": stored otherwise than " + (setValue ? "set" : "its default")});
    return true;
  } catch (const Exception& e) {
    query->Cancel();
    EXPECT_FALSE(e.Message().empty());
    if (!v.text || peer.Writable(column, *v.text)) ADD_FAILURE() << "refused: " << e.Message();
    return false;
  }
}

// The rows of table from id first on, in the order of their ids, through a
// query a program would open.
inline TZQuery* RowsFrom(Peer& peer, const std::string& table, int first) {
  TZQuery* query = new TZQuery(nullptr);
  query->SetConnection(peer.Connection());
  query->SQL().Add("SELECT id, v, other FROM " + table + " WHERE id >= " + std::to_string(first) + " ORDER BY id");
  return query;
}

class AppendWriter {
public:
  explicit AppendWriter(Peer& peer) : peer_(peer) {}

  // Appends value i as row first + i of table; the number of values written
  // and judged.
  int Run(const std::string& table, const Column& column, int first, std::vector<ExpectedRow>& expected) {
    SCOPED_TRACE(column.type + " appended");
    TZQuery* query = RowsFrom(peer_, table, first);
    int judged = 0;
    try {
      query->Open();
      for (std::size_t i = 0; i < column.values.size(); ++i) {
        const Value& v = column.values[i];
        // A value the field cannot take (a moment no serial date keeps, a
        // text beyond the session's code page) cannot be set at all.
        if (!peer_.Holds(column, v) || LeftForOpenFault(peer_, column, v)) continue;
        SCOPED_TRACE(v.label + " " + peer_.Printed(column, v.text));
        judged += AppendRow(peer_, query, column, v, std::to_string(first + static_cast<int>(i)), true, expected);
      }
    } catch (const Exception& e) {
      ADD_FAILURE() << "the table cannot be written: " << e.Message();
    }
    query->Free();
    return judged;
  }

private:
  Peer& peer_;
};

}  // namespace value_kinds
