// Writes every value of a column (value_kinds.h) as a new row through
// TZQuery's Append/Post, each field set the way a program sets it (text as
// text, numbers as numbers, moments as serial dates), and asks the peer's
// client what the server stored: every value must come back exactly, or its
// post must fail by a named error and add no row.
#pragma once

#include <gtest/gtest.h>

#include "tests/sql/value_kinds/path_runner.h"

namespace value_kinds {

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
        const std::string id = std::to_string(i + 1);
        SCOPED_TRACE(v.label + " " + peer_.Printed(column, v.text));
        try {
          query->Append();
          query->FieldNamed("id")->SetValueAsString(id);
          query->FieldNamed("other")->SetValueAsInteger(7);
          if (v.text) SetFieldValue(peer_, column, *v.text, query->FieldNamed("v"));
          query->Post();
          expected.push_back({id, peer_.Printed(column, v.text), "7"});
          ++judged;
        } catch (const Exception& e) {
          query->Cancel();
          EXPECT_FALSE(e.Message().empty());
          if (peer_.Writable(column, *v.text)) ADD_FAILURE() << "refused: " << e.Message();
        }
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
