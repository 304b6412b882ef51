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
                      bool setValue, std::vector<ClientRow>& expected) {
  try {
    query->Append();
    query->FieldNamed("id")->SetValueAsString(id);
    query->FieldNamed("other")->SetValueAsInteger(7);
    if (setValue && v.text) SetFieldValue(peer, column, *v.text, query->FieldNamed("v"));
    query->Post();
    expected.push_back({id, peer.Printed(column, v.text), "7"});
    return true;
  } catch (const Exception& e) {
    query->Cancel();
    EXPECT_FALSE(e.Message().empty());
    if (!v.text || peer.Writable(column, *v.text)) ADD_FAILURE() << "refused: " << e.Message();
    return false;
  }
}

class AppendWriter {
public:
  explicit AppendWriter(Peer& peer) : peer_(peer) {}

  // The number of values written and judged.
  int Run(const std::string& table, const Column& column) {
    SCOPED_TRACE(column.type + " appended");
    peer_.Connection()->Connect();
    peer_.CreateTable(table, column, true);
    TZQuery* query = new TZQuery(nullptr);
    query->SetConnection(peer_.Connection());
    query->SQL().Add("SELECT id, v, other FROM " + table + " ORDER BY id");
    std::vector<ClientRow> expected;
    int judged = 0;
    try {
      query->Open();
      for (std::size_t i = 0; i < column.values.size(); ++i) {
        const Value& v = column.values[i];
        // A value the field cannot take (a moment no serial date keeps, a
        // text beyond the session's code page) cannot be set at all.
        if (!peer_.Holds(column, v) || LeftForOpenFault(peer_, column, v)) continue;
        SCOPED_TRACE(v.label + " " + peer_.Printed(column, v.text));
        judged += AppendRow(peer_, query, column, v, std::to_string(i + 1), true, expected);
      }
    } catch (const Exception& e) {
      ADD_FAILURE() << "the table cannot be written: " << e.Message();
    }
    query->Free();
    ExpectStored(peer_, table, column, std::move(expected), "stored otherwise than set");
    return judged;
  }

private:
  Peer& peer_;
};

}  // namespace value_kinds
