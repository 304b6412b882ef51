// Makes every value of a column (value_kinds.h) the column's default in turn
// and appends a row through TZQuery without setting the column: the row the
// peer's client prints must hold the default exactly as the server stores it
// for an INSERT that leaves the column out, or the post must fail
// by a named error and add no row. The default reaches the server by the way
// a program's new row gets it: the dataset asks the server for the default
// and posts it with the row.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/sql/value_kinds/append_writer.h"

namespace value_kinds {

class DefaultWriter {
public:
  explicit DefaultWriter(Peer& peer) : peer_(peer) {}

  // The number of values written and judged; 0 for a peer without defaults.
  // Each value costs a change of the table and a new look at the catalogue:
  // a sample takes two values, the first and one from the middle.
  int Run(const std::string& table, const Column& column, bool sample) {
    if (peer_.DefaultScript(table, column, "0").empty()) return 0;
    SCOPED_TRACE(column.type + " as a default");
    peer_.Connection()->Connect();
    peer_.CreateTable(table, column, true);
    std::vector<ClientRow> expected;
    int judged = 0;
    for (std::size_t i = 0; i < column.values.size(); ++i) {
      const Value& v = column.values[i];
      if ((sample && i != 0 && i != column.values.size() / 2) || !v.text || !peer_.Holds(column, v) || LeftForOpenFault(peer_, column, v)) continue;
      if (const std::string fault = peer_.OpenDefaultFault(column, *v.text); !fault.empty()) {
        std::printf("open fault, not judged: %s default %s: %s\n", column.type.c_str(), v.label.c_str(), fault.c_str());
        continue;
      }
      const std::string id = std::to_string(i + 1);
      SCOPED_TRACE(v.label + " " + peer_.Printed(column, v.text));
      peer_.MakeDefault(table, column, *v.text);
      // The catalogue changed under the session: its cached columns go.
      peer_.Connection()->DbcConnection()->GetMetadata()->ClearCache();
      TZQuery* query = new TZQuery(nullptr);
      query->SetConnection(peer_.Connection());
      query->SQL().Add("SELECT id, v, other FROM " + table + " ORDER BY id");
      try {
        query->Open();
        if (AppendRow(peer_, query, column, v, id, false, expected)) {
          expected.back().value = peer_.StoredDefault(table, column, *v.text);
          ++judged;
        }
      } catch (const Exception& e) {
        ADD_FAILURE() << "the table cannot be read: " << e.Message();
      }
      query->Free();
    }
    ExpectStored(peer_, table, column, std::move(expected), "stored otherwise than its default");
    return judged;
  }

private:
  Peer& peer_;
};

// Each column's values as defaults, judged; the full sweep takes every
// column, a test run two values of every fourth. Prints and returns the
// number of values judged.
inline int RunDefaultSweep(Peer& peer, const std::vector<Column>& columns, bool full) {
  DefaultWriter defaults(peer);
  int number = 0, judged = 0;
  for (const Column& column : columns) {
    const int turn = number++;
    if (full || turn % 4 == 0) judged += defaults.Run("dk" + std::to_string(turn), column, !full);
  }
  std::printf("defaults: %d values judged\n", judged);
  return judged;
}

}  // namespace value_kinds
